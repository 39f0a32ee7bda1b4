// The real GlobalShortcuts and Inhibit portals of a KDE desktop (xdg-desktop-portal, its
// KDE backend and kglobalaccel) on a bus of the test's own, over the test's X server.
// Skipped, and saying so, where those are not installed.
#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/MenuView.h"
#include "app/update/UpdateCenter.h"
#include "platform/linux/LinuxIdleInhibitor.h"
#include "platform/linux/LinuxServices.h"
#include "platform/wayland/PortalHotKeys.h"
#include "support/Fakes.h"
#include "support/HotKeyHolder.h"
#include "support/NextTurn.h"
#include "support/QtPrinters.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using namespace x11test;

namespace {

constexpr quint32 cmd = BreathHotKey::command;
const QString servicesDir = QStringLiteral("/usr/share/dbus-1/services/");
const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString backendName = QStringLiteral("org.freedesktop.impl.portal.desktop.kde");
const QString accelName = QStringLiteral("org.kde.kglobalaccel");

// The program a D-Bus service file starts ("" when the service is not installed).
QString serviceProgram(const QString &name)
{
    const QString file = servicesDir + name + QStringLiteral(".service");
    if (!QFile::exists(file))
        return {};
    const QSettings service(file, QSettings::IniFormat);
    const QString exec = service.value(QStringLiteral("D-BUS Service/Exec")).toString();
    return exec.section(u' ', 0, 0);
}

// A private bus with no service directories, and the three programs of the KDE portal
// started on it in order, each once the one before has taken its name.
class KdePortal {
public:
    // Empty when everything runs, else what is missing.
    QString start()
    {
        for (const QString &name : {accelName, backendName, portalName}) {
            const QString program = serviceProgram(name);
            if (program.isEmpty() || !QFile::exists(program))
                return name + QStringLiteral(" is not installed");
        }
        if (!QFile::exists(QStringLiteral("/usr/share/xdg-desktop-portal/portals/kde.portal")))
            return QStringLiteral("the KDE portal backend is not installed");
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the bus configuration");
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                .arg(dir_.path())
                .toUtf8());
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *folder : {"config", "data", "cache", "runtime"}) {
            const QString path = dir_.filePath(QString::fromLatin1(folder));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        QProcess &bus = spawn(QStringLiteral("dbus-daemon"),
                              {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                               QStringLiteral("--config-file=") + config.fileName()},
                              env);
        if (!bus.waitForReadyRead(5000))
            return QStringLiteral("dbus-daemon did not start");
        address_ = QString::fromUtf8(bus.readLine()).trimmed();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("kde-portal-test")));
        if (!bus_->isConnected())
            return QStringLiteral("cannot connect to the private bus");
        env_ = env;
        for (const QString &name : {accelName, backendName, portalName}) {
            programs_[name] = portal_ = &spawn(serviceProgram(name), {}, env);
            if (!QTest::qWaitFor([&] { return bus_->interface()->isServiceRegistered(name); },
                                 20000))
                return name + QStringLiteral(" did not start");
        }
        return {};
    }

    // xdg-desktop-portal ends (an update, a crash), and starts again; its backends stay.
    bool stopPortal()
    {
        portal_->terminate();
        return portal_->waitForFinished(5000) &&
               QTest::qWaitFor(
                   [&] { return !bus_->interface()->isServiceRegistered(portalName).value(); },
                   5000);
    }
    bool startPortal()
    {
        portal_ = &spawn(serviceProgram(portalName), {}, env_);
        return QTest::qWaitFor(
            [&] { return bus_->interface()->isServiceRegistered(portalName).value(); }, 20000);
    }
    bool restartPortal() { return stopPortal() && startPortal(); }
    // One of the other two (the KDE backend, kglobalaccel) ends and starts again.
    bool restart(const QString &name)
    {
        QProcess *process = programs_.at(name);
        process->terminate();
        if (!process->waitForFinished(5000) ||
            !QTest::qWaitFor([&] { return !bus_->interface()->isServiceRegistered(name).value(); },
                             5000))
            return false;
        programs_[name] = &spawn(serviceProgram(name), {}, env_);
        return QTest::qWaitFor([&] { return bus_->interface()->isServiceRegistered(name).value(); },
                               20000);
    }

    ~KdePortal()
    {
        if (bus_)
            QDBusConnection::disconnectFromBus(QStringLiteral("kde-portal-test"));
        // The portal first, the bus last.
        for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(3000))
                (*it)->kill();
            (*it)->waitForFinished(1000);
        }
    }

    QDBusConnection &bus() { return *bus_; }
    QString address() const { return address_; }

    // Assigns keys to a shortcut the portal registered with kglobalaccel, as the user
    // would in the desktop's settings; the component is found by its action.
    bool assign(const QString &action, int keys)
    {
        QDBusMessage components = QDBusMessage::createMethodCall(
            accelName, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
            QStringLiteral("allComponents"));
        const QDBusReply<QList<QDBusObjectPath>> paths = bus_->call(components);
        if (!paths.isValid())
            return false;
        for (const QDBusObjectPath &path : paths.value()) {
            const QDBusMessage get = QDBusMessage::createMethodCall(
                accelName, path.path(), QStringLiteral("org.kde.kglobalaccel.Component"),
                QStringLiteral("shortcutNames"));
            const QDBusReply<QStringList> names = bus_->call(get);
            if (!names.isValid() || !names.value().contains(action))
                continue;
            const QDBusMessage unique = QDBusMessage::createMethodCall(
                accelName, path.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            QDBusMessage ask = unique;
            ask << QStringLiteral("org.kde.kglobalaccel.Component") << QStringLiteral("uniqueName");
            const QDBusMessage name = bus_->call(ask);
            if (name.arguments().isEmpty())
                return false;
            const QString component =
                name.arguments().front().value<QDBusVariant>().variant().toString();
            QDBusMessage set = QDBusMessage::createMethodCall(
                accelName, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                QStringLiteral("setForeignShortcut"));
            set << QStringList{component, action, QString(), QString()}
                << QVariant::fromValue(QList<int>{keys});
            return bus_->call(set).type() == QDBusMessage::ReplyMessage;
        }
        return false;
    }

private:
    QProcess &spawn(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &env)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardErrorFile(dir_.filePath(QStringLiteral("log")), QIODevice::Append);
        process->start(program, arguments);
        processes_.push_back(std::move(process));
        return *processes_.back();
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess *portal_ = nullptr;
    std::map<QString, QProcess *> programs_;
    QString address_;
    std::unique_ptr<QDBusConnection> bus_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

} // namespace

// The calls a bus monitor saw the portal make to its KDE backend's GlobalShortcuts.
class BackendShortcutCalls {
public:
    explicit BackendShortcutCalls(const QString &address)
    {
        monitor_.start(QStringLiteral("dbus-monitor"),
                       {QStringLiteral("--address"), address,
                        QStringLiteral("interface='org.freedesktop.impl.portal.GlobalShortcuts'")});
        started_ = monitor_.waitForStarted() &&
                   QTest::qWaitFor([&] { return read().contains("NameAcquired"); }, 5000);
    }
    ~BackendShortcutCalls()
    {
        monitor_.terminate();
        monitor_.waitForFinished(3000);
    }
    bool started() const { return started_; }
    int count(const QString &member)
    {
        return int(read().count(QStringLiteral("member=") + member + u'\n'));
    }

private:
    const QString &read()
    {
        seen_ += QString::fromUtf8(monitor_.readAllStandardOutput());
        return seen_;
    }
    QProcess monitor_;
    QString seen_;
    bool started_ = false;
};

TEST(KdePortal, TheDefaultKeyIsBoundWithTheSessionAndTheUsersKeyIsFollowed)
{
    ASSERT_TRUE(qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        << "needs an X server (scripts/with-desktop.sh)";
    KdePortal portal;
    const QString missing = portal.start();
    if (!missing.isEmpty())
        GTEST_SKIP() << "SKIPPED, not run against the real KDE portal: " << missing.toStdString();
    BackendShortcutCalls backend(portal.address());
    ASSERT_TRUE(backend.started());

    const platform::LinuxServices session;
    const platform::Services services = session.services();
    auto portalKeys =
        std::make_unique<platform::PortalHotKeys>(portal.bus(), services.keyboardLayout);
    ASSERT_TRUE(portalKeys->offersShortcuts());
    RecordingStage stage;
    auto shortcut =
        std::make_unique<BreathHotKey>(*portalKeys, services.mainQueue, services.keyboardLayout);
    BreathModel model(*shortcut, breathServices(services));
    model.breath().setStage(&stage);

    shortcut->registerAtLaunch(16, cmd);
    // Plasma 5.27 takes the preferred key with the session: bound, and no bind asked for,
    // which would open its shortcut settings.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shortcut->status().standing == BreathHotKey::Standing::registered; }, 10000));
    EXPECT_EQ(shortcut->status().trigger, "Meta+Y");
    EXPECT_EQ(backend.count("CreateSession"), 1);
    EXPECT_EQ(backend.count("BindShortcuts"), 0);
    fakes::HttpsClient https;
    fakes::Browser browser;
    UpdateCenter updates(UpdateLookup::Endpoint{}, https, browser, services.desktop);
    MenuView menu(model, updates, [](const QString &) {});
    menu.show();
    SettingsForm form(model, services.keyMonitors);
    form.show();
    ASSERT_TRUE(nextTurnRan());
    EXPECT_FALSE(form.recorder()->isHidden());
    EXPECT_TRUE(form.shortcutCommand()->isHidden());
    EXPECT_EQ(form.recorder()->shortcutLabel()->text(), "Meta+Y");
    // kglobalaccel grabs the key a moment after the portal says it is bound: press until
    // it answers.
    const auto breathesOn = [&](const QString &keys) {
        return QTest::qWaitFor(
            [&] {
                key(keys);
                return QTest::qWaitFor([&] { return model.breath().running(); }, 1000);
            },
            15000);
    };
    ASSERT_TRUE(breathesOn(QStringLiteral("super+y")));
    model.breath().halt();

    // The user gives it other keys in kglobalaccel, as the desktop's settings would: the
    // row and the window name them as soon as the portal says.
    ASSERT_TRUE(
        portal.assign(QStringLiteral("nuve-1"), (Qt::CTRL | Qt::ALT | Qt::Key_B).toCombined()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcut->status().trigger == "Ctrl+Alt+B"; }, 10000))
        << shortcut->status().trigger.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form.recorder()->shortcutLabel()->text() == "Ctrl+Alt+B"; }, 5000))
        << form.recorder()->shortcutLabel()->text().toStdString();
    const auto hint = [&](const QString &text) {
        for (const QLabel *label : menu.findChildren<QLabel *>())
            if (label->text() == text && !label->isHidden())
                return true;
        return false;
    };
    EXPECT_TRUE(hint("Ctrl+Alt+B start")) << "the tray window names the desktop's keys";
    ASSERT_TRUE(breathesOn(QStringLiteral("ctrl+alt+b")));
    model.breath().halt();

    // The portal restarts: the row says so meanwhile, and the same shortcut comes back on
    // its own, with the user's keys and still no bind.
    ASSERT_TRUE(portal.restartPortal());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shortcut->status().standing == BreathHotKey::Standing::registered; }, 10000));
    EXPECT_EQ(shortcut->status().trigger, "Ctrl+Alt+B");
    EXPECT_EQ(backend.count("CreateSession"), 2);
    EXPECT_EQ(backend.count("BindShortcuts"), 0);
    ASSERT_TRUE(breathesOn(QStringLiteral("ctrl+alt+b")));
    model.breath().halt();

    // The KDE backend restarts, then kglobalaccel: the keys still start a breath.
    for (const QString &name : {backendName, accelName}) {
        ASSERT_TRUE(portal.restart(name)) << name.toStdString();
        EXPECT_TRUE(breathesOn(QStringLiteral("ctrl+alt+b")))
            << "no breath after " << name.toStdString() << " restarted";
        model.breath().halt();
    }
    EXPECT_EQ(backend.count("BindShortcuts"), 0);
    shortcut->unregisterAll();
}

TEST(KdePortal, WhileThePortalIsAwayTheRowSaysSo)
{
    KdePortal portal;
    const QString missing = portal.start();
    if (!missing.isEmpty())
        GTEST_SKIP() << "SKIPPED, not run against the real KDE portal: " << missing.toStdString();
    const platform::LinuxServices session;
    const platform::Services services = session.services();
    platform::PortalHotKeys portalKeys(portal.bus(), services.keyboardLayout);
    BreathHotKey shortcut(portalKeys, services.mainQueue, services.keyboardLayout);
    BreathModel model(shortcut, breathServices(services));
    shortcut.registerAtLaunch(16, cmd);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shortcut.status().standing == BreathHotKey::Standing::registered; }, 10000));
    SettingsForm form(model, services.keyMonitors);
    form.show();

    portal.stopPortal();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shortcut.status().standing == BreathHotKey::Standing::away; }, 10000));
    ASSERT_TRUE(nextTurnRan());
    EXPECT_TRUE(form.shortcutFooter()->text().startsWith(
        "The desktop's shortcut service is not running just now"))
        << form.shortcutFooter()->text().toStdString();
    EXPECT_FALSE(form.shortcutCommand()->isHidden()) << "the command still works meanwhile";
    ASSERT_TRUE(portal.startPortal());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shortcut.status().standing == BreathHotKey::Standing::registered; }, 10000));
    ASSERT_TRUE(nextTurnRan());
    EXPECT_FALSE(form.shortcutFooter()->text().startsWith("The desktop's shortcut service"));
    shortcut.unregisterAll();
}

namespace {

// What the portal asks its KDE backend to inhibit and to close, one line each:
// "Inhibit REQUEST FLAGS OPTION VALUE...", "Close REQUEST", as a bus monitor sees them.
QStringList backendCalls(const QString &monitorOutput)
{
    QStringList calls;
    QStringList current;
    const auto finish = [&] {
        if (!current.isEmpty())
            calls << current.join(u' ');
        current.clear();
    };
    static const QRegularExpression call(
        QStringLiteral(R"(^method call .*path=([^;]+); interface=org\.freedesktop\.impl\.portal\.)"
                       R"((Inhibit|Request); member=(Inhibit|Close)$)"));
    // Each value of the call, the options' keys and values in turn.
    static const QRegularExpression value(
        QStringLiteral(R"re(^\s+(?:variant\s+)?(?:object path|string|uint32) "?([^"]*)"?$)re"));
    for (const QString &line : monitorOutput.split(u'\n')) {
        if (const auto match = call.match(line); match.hasMatch()) {
            finish();
            current << match.captured(3);
            if (match.captured(3) == u"Close")
                current << match.captured(1);
        } else if (const auto match = value.match(line); match.hasMatch() && !current.isEmpty()) {
            if (current.front() == u"Inhibit" && !match.captured(1).isEmpty())
                current << match.captured(1);
        } else if (!line.startsWith(u' ')) {
            finish();
        }
    }
    finish();
    return calls;
}

} // namespace

TEST(KdePortal, ABreathsInhibitionReachesTheBackendAndIsClosedAtItsEnd)
{
    KdePortal portal;
    const QString missing = portal.start();
    if (!missing.isEmpty())
        GTEST_SKIP() << "SKIPPED, not run against the real KDE portal: " << missing.toStdString();
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--address"), portal.address(),
                   QStringLiteral("interface='org.freedesktop.impl.portal.Inhibit'"),
                   QStringLiteral("interface='org.freedesktop.impl.portal.Request'")});
    ASSERT_TRUE(monitor.waitForStarted());
    QString seen;
    const auto calls = [&] {
        seen += QString::fromUtf8(monitor.readAllStandardOutput());
        return backendCalls(seen);
    };
    // The monitor is in place once the bus has told it its name.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            calls();
            return seen.contains("NameAcquired");
        },
        5000))
        << seen.toStdString();

    platform::LinuxIdleInhibitor inhibitor(QStringLiteral("org.nuvel.Nuvel"), portal.bus());
    inhibitor.inhibit(QStringLiteral("Breathing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls().size() == 1; }, 10000)) << seen.toStdString();
    const QString request = calls().front().section(u' ', 1, 1);
    EXPECT_TRUE(request.startsWith("/org/freedesktop/portal/desktop/request/"))
        << request.toStdString();
    EXPECT_EQ(calls().front(), "Inhibit " + request + " 8 reason Breathing");
    inhibitor.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls().size() == 2; }, 10000)) << seen.toStdString();
    EXPECT_EQ(calls().back(), "Close " + request);
    monitor.terminate();
    monitor.waitForFinished(3000);
}
