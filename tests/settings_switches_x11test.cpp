// The settings window's switches driven as a screen reader drives them: through the
// accessibility Toggle action over the desktop's own accessibility bus (started by D-Bus
// activation), with the real settings file and the real autostart folder behind them.
#include "app/BreathModel.h"
#include "app/SettingsView.h"
#include "app/SettingsViewForm.h"
#include "app/SettingsViewSwitch.h"
#include "app/UpdateCheck.h"
#include "platform/XdgAutostart.h"
#include "support/AccessibilityBus.h"
#include "support/TestPlatform.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace {

const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return model_->soundOn(); }));
    EXPECT_TRUE(sound->isChecked());
    EXPECT_TRUE(settingsFileText().contains("nuvel.soundOn=true"))
        << settingsFileText().toStdString();

    ASSERT_TRUE(toggle(login));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(autostartPath_); }));
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(model_->launchAtLoginOn());

    ASSERT_TRUE(toggle(login));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(autostartPath_); }));
    EXPECT_FALSE(login->isChecked());
    ASSERT_TRUE(toggle(sound));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model_->soundOn(); }));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return model_->launchAtLoginMessage().has_value(); }));
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(model_->launchAtLoginOn());
}
