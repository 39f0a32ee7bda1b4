// The settings window's switches driven as a screen reader drives them: through the
// accessibility Toggle action over the desktop's own accessibility bus (started by D-Bus
// activation), with the real settings file and the real autostart folder behind them;
// and its pop-ups' values read back as a screen reader reads them.
#include "app/model/BreathModel.h"
#include "app/settings/RhythmRows.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/settings/ToggleSwitch.h"
#include "app/update/UpdateCenter.h"
#include "platform/linux/XdgAutostart.h"
#include "support/AccessibilityBus.h"
#include "support/TestPlatform.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTest>

namespace {

const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString tableInterface = QStringLiteral("org.a11y.atspi.Table");

// A client of the accessibility bus, as a screen reader is one.
class AccessibilityClient {
public:
    AccessibilityClient()
        : bus_(QStringLiteral("switch-reader"))
    {
    }
    ~AccessibilityClient() { QDBusConnection::disconnectFromBus(bus_.name()); }

    // Starts the bus as the desktop would and turns the screen reader on. Empty on
    // success, else what failed.
    QString start() { return connectAsScreenReader(bus_, QStringLiteral("switch-reader")); }

    // This process's own name on the bus, once Qt's bridge has joined it.
    QString ownName()
    {
        const QStringList names = bus_.interface()->registeredServiceNames().value();
        for (const QString &name : names) {
            if (name.startsWith(':') && name != bus_.baseService() &&
                bus_.interface()->servicePid(name).value() == QCoreApplication::applicationPid())
                return name;
        }
        return QString();
    }

    // Calls a method of one of this process's objects without blocking the thread that
    // answers it.
    QVariant call(const QString &service, const QString &path, const QString &interface,
                  const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return callAndWait(bus_, message);
    }

    // The first object of a (bus name, path) pair list, as GetChildren and
    // GetSelectedChild answer: its path on this process's name.
    static QString firstPath(const QVariant &answer)
    {
        QString path;
        const auto read = [&path](const QDBusArgument &pair) {
            QString sender;
            QDBusObjectPath object;
            pair.beginStructure();
            pair >> sender >> object;
            pair.endStructure();
            if (path.isEmpty())
                path = object.path();
        };
        const QDBusArgument argument = answer.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::ArrayType) {
            argument.beginArray();
            while (!argument.atEnd())
                read(argument);
            argument.endArray();
        } else if (argument.currentType() == QDBusArgument::StructureType) {
            read(argument);
        }
        return path;
    }

private:
    QDBusConnection bus_;
};

QString pathOf(QWidget *widget)
{
    return QStringLiteral("/org/a11y/atspi/accessible/") +
           QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
}

} // namespace

class SwitchesOverAtSpi : public TestPlatform {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under scripts/with-desktop.sh";
        TestPlatform::SetUp();
        autostartPath_ = dir_.filePath(QStringLiteral("config/autostart/org.nuvel.Nuvel.desktop"));
        autostart_ = std::make_unique<platform::XdgAutostart>(QStringLiteral("/usr/bin/nuvel"),
                                                              autostartPath_);
        model_ = std::make_unique<BreathModel>(
            shortcut_, BreathServices{preferences(), desktop_, queue_, sounds_, *autostart_});
        view_ = std::make_unique<SettingsView>(*model_, updates_, keyMonitors_);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        ASSERT_EQ(client_.start(), QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(app_ = client_.ownName()).isEmpty(); }, 10000))
            << "Qt's accessibility bridge never joined the bus";
    }

    // Runs the switch's "Toggle" action as a screen reader would; false when the object
    // on the bus has no such action.
    bool toggle(ToggleSwitch *control)
    {
        const QString path = pathOf(control);
        const int count = client_.call(app_, path, actionInterface, "GetNActions").toInt();
        for (int i = 0; i < count; ++i) {
            if (client_.call(app_, path, actionInterface, "GetName", {i}).toString() == "Toggle")
                return client_.call(app_, path, actionInterface, "DoAction", {i}).toBool();
        }
        return false;
    }

    // What a screen reader takes for a pop-up's value: the item its list says is
    // selected (Qt offers the list's selection through its table, and the item's state).
    QString spokenValue(QComboBox *picker)
    {
        const QString list = AccessibilityClient::firstPath(
            client_.call(app_, pathOf(picker), accessibleInterface, "GetChildren"));
        if (list.isEmpty())
            return "(no list)";
        const auto rows =
            qdbus_cast<QList<int>>(client_.call(app_, list, tableInterface, "GetSelectedRows"));
        if (rows.size() != 1)
            return "(not one selected)";
        const QString item = AccessibilityClient::firstPath(
            client_.call(app_, list, accessibleInterface, "GetChildAtIndex", {rows[0]}));
        const auto states =
            qdbus_cast<QList<uint>>(client_.call(app_, item, accessibleInterface, "GetState"));
        constexpr uint selected = 1u << 25; // ATSPI_STATE_SELECTED
        if (states.isEmpty() || !(states[0] & selected))
            return "(item not selected)";
        return client_
            .call(app_, item, "org.freedesktop.DBus.Properties", "Get",
                  {accessibleInterface, QStringLiteral("Name")})
            .toString();
    }

    AccessibilityClient client_;
    QString app_;
    QString autostartPath_;
    std::unique_ptr<platform::XdgAutostart> autostart_;
    std::unique_ptr<BreathModel> model_;
    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
    std::unique_ptr<SettingsView> view_;
};

// Toggle does what a click does: the setting is stored, the autostart entry written and
// removed, and the switch shows what is stored.
TEST_F(SwitchesOverAtSpi, TheToggleActionStoresWhatTheSwitchShows)
{
    ToggleSwitch *sound = view_->form()->soundSwitch();
    ToggleSwitch *login = view_->form()->loginSwitch();
    ASSERT_FALSE(sound->isChecked());
    ASSERT_FALSE(login->isChecked());

    ASSERT_TRUE(toggle(sound));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model_->settings().soundOn(); }));
    EXPECT_TRUE(sound->isChecked());
    EXPECT_TRUE(settingsFileText().contains("nuvel.soundOn=true"))
        << settingsFileText().toStdString();

    ASSERT_TRUE(toggle(login));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(autostartPath_); }));
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(model_->login().launchAtLoginOn());

    ASSERT_TRUE(toggle(login));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(autostartPath_); }));
    EXPECT_FALSE(login->isChecked());
    ASSERT_TRUE(toggle(sound));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model_->settings().soundOn(); }));
    EXPECT_TRUE(settingsFileText().contains("nuvel.soundOn=false"))
        << settingsFileText().toStdString();
}

// Where the autostart folder cannot be written, Toggle leaves the switch off, as a click
// does: the screen never shows on while the entry is missing.
TEST_F(SwitchesOverAtSpi, AFailedToggleShowsTheRealState)
{
    QDir().mkpath(dir_.filePath("config"));
    QFile blocker(dir_.filePath("config/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    ToggleSwitch *login = view_->form()->loginSwitch();
    ASSERT_TRUE(toggle(login));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return model_->login().launchAtLoginMessage().has_value(); }));
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(model_->login().launchAtLoginOn());
}

// Each pop-up's current item is the one selected in its list, so a screen reader hears
// the value with the name: at first, in another language, after a change made elsewhere
// and after a list closed without a choice.
TEST_F(SwitchesOverAtSpi, EachPopUpsValueIsReadFromItsList)
{
    model_->settings().setRhythm(BreathRhythm::custom);
    QCoreApplication::processEvents();
    const auto spokenValues = [&] {
        QStringList values;
        for (QComboBox *picker : view_->findChildren<QComboBox *>())
            values << picker->accessibleName() + ": " + spokenValue(picker);
        return values;
    };
    const auto shownValues = [&] {
        QStringList values;
        for (QComboBox *picker : view_->findChildren<QComboBox *>())
            values << picker->accessibleName() + ": " + picker->currentText();
        return values;
    };
    EXPECT_EQ(spokenValues(), shownValues());
    EXPECT_TRUE(spokenValues().contains("Language: System"))
        << spokenValues().join(", ").toStdString();

    model_->settings().setLanguageChoice(LanguageChoice::zh);
    model_->settings().setTheme(ThemeChoice::dark);
    model_->settings().setMinutes(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(spokenValues(), shownValues());
    EXPECT_TRUE(spokenValues().contains("主题: 暗色")) << spokenValues().join(", ").toStdString();

    // Open, moved off the current item, closed without a choice.
    QComboBox *length = view_->form()->rhythmRows()->lengthPicker();
    length->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return length->view()->isVisible(); }));
    length->view()->selectionModel()->setCurrentIndex(length->model()->index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect);
    length->hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !length->view()->isVisible(); }));
    EXPECT_EQ(spokenValue(length), "5 分钟");
}
