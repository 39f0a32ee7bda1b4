// What a screen reader hears of the breath panel, over the desktop's own accessibility
// bus: the bus is started by D-Bus activation as on a desktop, the screen-reader switch
// is turned on, and the test listens for events the way a screen reader does and reads
// back the objects they come from.
#include "app/model/BreathModel.h"
#include "app/panel/BreathPanelController.h"
#include "app/tray/TrayMenu.h"
#include "support/AccessibilityBus.h"
#include "support/ModelFixture.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace {

const QString eventInterface = QStringLiteral("org.a11y.atspi.Event.Object");

// One object event as the accessibility bus carried it.
struct ObjectEvent {
    QString member; // "StateChanged", "PropertyChange"
    QString kind;   // "showing", "accessible-name"
    int detail = 0;
    QString sender;
    QString path;
};

// Listens on the accessibility bus as a screen reader: registers its events with the
// registry, so applications start sending them, and keeps what arrives.
class ScreenReader final : public QObject {
    Q_OBJECT
public:
    ScreenReader()
        : bus_(QStringLiteral("screen-reader"))
    {
    }
    ~ScreenReader() override { QDBusConnection::disconnectFromBus(bus_.name()); }

    // Starts the accessibility bus as the desktop would and turns the screen reader on.
    // Empty on success, else what failed.
    QString start(const QStringList &events)
    {
        if (const QString failed = connectAsScreenReader(bus_, QStringLiteral("screen-reader"));
            !failed.isEmpty())
            return failed;
        for (const QString &member :
             {QStringLiteral("StateChanged"), QStringLiteral("PropertyChange")})
            bus_.connect(QString(), QString(), eventInterface, member, this,
                         SLOT(onEvent(QDBusMessage)));
        for (const QString &event : events) {
            QDBusMessage listen = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.atspi.Registry"),
                QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
            listen << event << QStringList() << QString();
            const QDBusMessage registered = bus_.call(listen);
            if (registered.type() != QDBusMessage::ReplyMessage)
                return QStringLiteral("registry: ") + registered.errorMessage();
        }
        return QString();
    }

    const std::vector<ObjectEvent> &events() const { return events_; }
    void clear() { events_.clear(); }

    // Reads a property of an object on the accessibility bus without blocking the
    // application that answers it, which runs in this same thread.
    QVariant read(const ObjectEvent &from, const QString &interface, const QString &method,
                  const QVariantList &arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(from.sender, from.path, interface, method);
        call.setArguments(arguments);
        return callAndWait(bus_, call);
    }
    QString name(const ObjectEvent &from)
    {
        return read(from, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                    {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")})
            .toString();
    }
    QString roleName(const ObjectEvent &from)
    {
        return read(from, QStringLiteral("org.a11y.atspi.Accessible"),
                    QStringLiteral("GetRoleName"), {})
            .toString();
    }

    // The objects under `from`, as GetChildren lists them: (bus name, path) pairs.
    std::vector<ObjectEvent> children(const ObjectEvent &from)
    {
        std::vector<ObjectEvent> children;
        const QDBusArgument list = read(from, QStringLiteral("org.a11y.atspi.Accessible"),
                                        QStringLiteral("GetChildren"), {})
                                       .value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString sender;
            QDBusObjectPath path;
            list.beginStructure();
            list >> sender >> path;
            list.endStructure();
            children.push_back({{}, {}, 0, sender, path.path()});
        }
        list.endArray();
        return children;
    }

private slots:
    void onEvent(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        events_.push_back({message.member(), arguments.value(0).toString(),
                           arguments.value(1).toInt(), message.service(), message.path()});
    }

private:
    QDBusConnection bus_;
    std::vector<ObjectEvent> events_;
};

} // namespace

class ScreenReaderTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The breath shows on the real panel.
        controller_ = std::make_unique<BreathPanelController>(*model_, keyMonitors_);
        model_->breath().setStage(controller_.get());
    }
    void TearDown() override
    {
        if (controller_->panel())
            delete controller_->panel();
        ModelFixture::TearDown();
    }

    // Qt's bridge comes up and learns of the listeners in its own time: waits until a
    // name change of ours reaches the bus.
    bool waitForBridge()
    {
        QWidget probe;
        probe.show();
        int count = 0;
        const bool heard = QTest::qWaitFor(
            [&] {
                probe.setAccessibleName(QString::number(++count));
                return std::any_of(
                    reader_.events().begin(), reader_.events().end(),
                    [](const ObjectEvent &event) { return event.kind == "accessible-name"; });
            },
            10000);
        reader_.clear();
        return heard;
    }

    // What the screen reader speaks next: the name of the next notification shown, read
    // back while it is current. None when nothing is announced in time.
    std::optional<QString> nextAnnouncement(int timeoutMs = 5000)
    {
        std::optional<QString> spoken;
        [[maybe_unused]] const bool spokenInTime = QTest::qWaitFor(
            [&] {
                while (!spoken && seen_ < reader_.events().size()) {
                    const ObjectEvent event = reader_.events()[seen_++];
                    if (event.kind == "showing" && event.detail == 1 &&
                        reader_.roleName(event) == "notification")
                        spoken = reader_.name(event);
                }
                return spoken.has_value();
            },
            timeoutMs);
        return spoken;
    }

    // Moves the breath on by `seconds` in small steps, as the main loop would.
    void breathe(double seconds)
    {
        for (double done = 0; done < seconds; done += 0.25) {
            queue_.advance(0.25);
            QCoreApplication::processEvents();
        }
    }

    ScreenReader reader_;
    size_t seen_ = 0;
    std::unique_ptr<BreathPanelController> controller_;
};

// Each phase is spoken once with its word, wherever the focus is, in the current
// language; a new breath after the panel was hidden starts with its own first word.
TEST_F(ScreenReaderTest, HearsEachPhaseWordOnce)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under scripts/with-desktop.sh";
    ASSERT_EQ(reader_.start({QStringLiteral("object:state-changed:showing"),
                             QStringLiteral("object:property-change:accessible-name")}),
              QString());
    ASSERT_TRUE(waitForBridge());

    model_->breath().start();
    QStringList heard;
    for (const double phase : {0.1, 4.0, 6.0, 4.0}) { // inhale, exhale, inhale, exhale
        breathe(phase);
        heard << nextAnnouncement().value_or("(nothing)");
    }
    EXPECT_EQ(heard, (QStringList{"Inhale", "Exhale", "Inhale", "Exhale"}));

    model_->breath().halt();
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    QCoreApplication::processEvents();
    model_->breath().start();
    breathe(0.1);
    EXPECT_EQ(nextAnnouncement(), QStringLiteral("吸气"));
    breathe(4);
    EXPECT_EQ(nextAnnouncement(), QStringLiteral("呼气"));
    model_->breath().halt();

    // Nothing was spoken twice.
    EXPECT_EQ(nextAnnouncement(500), std::nullopt);
}

// A hold is spoken like any other phase, each time one begins.
TEST_F(ScreenReaderTest, HearsEachHold)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under scripts/with-desktop.sh";
    ASSERT_EQ(reader_.start({QStringLiteral("object:state-changed:showing"),
                             QStringLiteral("object:property-change:accessible-name")}),
              QString());
    ASSERT_TRUE(waitForBridge());

    model_->settings().setRhythm(BreathRhythm::box);
    model_->breath().start();
    QStringList heard;
    for (const double phase : {0.1, 4.0, 4.0, 4.0, 4.0}) {
        breathe(phase);
        heard << nextAnnouncement().value_or("(nothing)");
    }
    EXPECT_EQ(heard, (QStringList{"Inhale", "Hold", "Exhale", "Hold", "Inhale"}));
    model_->breath().halt();
}

// The tray item's menu, where Qt draws it (an XEmbed tray): each item is read by its
// plain name, without the key hint drawn beside Breathe, in either language.
TEST_F(ScreenReaderTest, HearsTheTrayMenusItemsByTheirNames)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under scripts/with-desktop.sh";
    ASSERT_EQ(reader_.start({QStringLiteral("object:state-changed:showing"),
                             QStringLiteral("object:property-change:accessible-name")}),
              QString());
    ASSERT_TRUE(waitForBridge());
    shortcut_.use(16, BreathHotKey::command, true);
    TrayMenu menu(*model_, {[] {}, [] {}, [] {}});
    const std::pair<LanguageChoice, QStringList> cases[] = {
        {LanguageChoice::en, {"Breathe", "Open Nuvel", "Settings…", "", "Quit"}},
        {LanguageChoice::zh, {"开始呼吸", "打开澄息", "设置…", "", "退出"}},
    };
    for (const auto &[language, names] : cases) {
        model_->settings().setLanguageChoice(language);
        QCoreApplication::processEvents();
        reader_.clear();
        menu.popup(QPoint(200, 200));
        std::optional<ObjectEvent> shown;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const ObjectEvent &event : reader_.events())
                    if (event.kind == "showing" && event.detail == 1 &&
                        reader_.roleName(event) == "popup menu")
                        shown = event;
                return shown.has_value();
            },
            5000));
        QStringList heard;
        for (const ObjectEvent &item : reader_.children(*shown))
            heard << reader_.name(item);
        EXPECT_EQ(heard, names);
        menu.hide();
    }
    shortcut_.unregisterAll();
}

#include "screen_reader_x11test.moc"
