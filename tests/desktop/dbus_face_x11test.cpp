// Hostile callers of the real nuvel's org.freedesktop.Application object on the test's
// private session bus. Every program that could open a file or an address (xdg-open and
// its kin, $BROWSER) is replaced by a script that only writes down that it was called.
#include "platform/BuildInfo.h"
#include "support/NuvelProcess.h"
#include "support/WindowManagerSentinel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace apptest;

const QString service = QString::fromUtf8(platform::build::appId);
const QString path = u'/' + QString(service).replace(u'.', u'/');
const QString interface = QStringLiteral("org.freedesktop.Application");

QDBusMessage call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

QVariant noParameters()
{
    return QVariant::fromValue(QVariantList());
}

QVariant noPlatformData()
{
    return QVariant::fromValue(QVariantMap());
}

// The breath panel: a window titled as the product, of the panel's fixed size.
int breathPanels()
{
    int panels = 0;
    for (const QString &window : visibleWindows("Nuvel")) {
        const QString geometry = run("xdotool", {"getwindowgeometry", window});
        if (geometry.contains("Geometry: 320x360"))
            ++panels;
    }
    return panels;
}

class DBusFace : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-desktop.sh";
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir(home_.path()).mkpath("bin"));
        // Whatever Qt or the desktop would hand an address or a file to.
        const QByteArray recorder = "#!/bin/sh\necho \"$0 $*\" >> '" + openedLog().toUtf8() + "'\n";
        for (const char *opener :
             {"xdg-open", "gio", "gvfs-open", "kde-open", "kde-open5", "exo-open", "gnome-open",
              "sensible-browser", "x-www-browser", "firefox", "chromium", "browser"}) {
            QFile script(home_.filePath(QStringLiteral("bin/") + QLatin1String(opener)));
            ASSERT_TRUE(script.open(QFile::WriteOnly));
            script.write(recorder);
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        auto environment = desktopEnvironment(home_.filePath("config"));
        environment.insert("PATH", home_.filePath("bin") + ':' + environment.value("PATH"));
        environment.insert("BROWSER", home_.filePath("bin/browser"));
        nuvel_ = std::make_unique<Nuvel>(environment, QStringList{});
        ASSERT_TRUE(eventually([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value();
        }));
        ASSERT_TRUE(eventually(trayHoldsNuvel));
    }

    QString openedLog() const { return home_.filePath("opened.log"); }
    bool alive() { return nuvel_->process().state() == QProcess::Running; }

    QTemporaryDir home_;
    std::unique_ptr<Nuvel> nuvel_;
};

} // namespace

TEST_F(DBusFace, HostileCallsAreRefusedOrIgnored)
{
    const QString longName(100 * 1024, u'b');
    // Long, and still within what Nuvel takes (64 KB).
    const QVariant longData = QVariant::fromValue(
        QVariantMap{{QStringLiteral("desktop-startup-id"),
                     QVariant::fromValue(QDBusVariant(QString(48 * 1024, u'b')))}});
    const struct {
        const char *name;
        QDBusMessage message;
        // Refused with an error reply (by the bus binding for the signature, by Nuvel for its
        // size or for a name it has no action of), or answered and ignored.
        bool refused;
    } cases[] = {
        {"ActivateAction without its arguments", call("ActivateAction", {}), true},
        {"ActivateAction with a number for a name",
         call("ActivateAction", {42, noParameters(), noPlatformData()}), true},
        {"ActivateAction with the name alone", call("ActivateAction", {"breathe"}), true},
        {"ActivateAction with a text for the parameters",
         call("ActivateAction", {"breathe", "x", noPlatformData()}), true},
        {"Activate with a text", call("Activate", {"now"}), true},
        {"Open with a text for the list", call("Open", {"file:///etc/passwd", noPlatformData()}),
         true},
        {"a method the object does not have", call("Quit", {}), true},
        {"an unknown action",
         call("ActivateAction", {"shutdown", noParameters(), noPlatformData()}), true},
        {"an empty action name", call("ActivateAction", {"", noParameters(), noPlatformData()}),
         true},
        {"a 100 KB action name",
         call("ActivateAction", {longName, noParameters(), noPlatformData()}), true},
        {"the action's name in other letters",
         call("ActivateAction", {"Breathe", noParameters(), noPlatformData()}), true},
        {"the action's name with a blank",
         call("ActivateAction", {"breathe ", noParameters(), noPlatformData()}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(c.message, QDBus::Block, 10000);
        EXPECT_EQ(reply.type(), c.refused ? QDBusMessage::ErrorMessage : QDBusMessage::ReplyMessage)
            << reply.errorName().toStdString();
        ASSERT_TRUE(alive());
    }
    // None of them started a breath or showed a window. Nuvel answers this reading of its
    // interfaces on its main thread, after the calls and whatever they queued there; then
    // the window manager has placed any window Nuvel asked for before.
    const QDBusMessage sentinel = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(service, path,
                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                       QStringLiteral("Introspect")),
        QDBus::Block, 10000);
    ASSERT_EQ(sentinel.type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(windowManagerCaughtUp());
    EXPECT_EQ(breathPanels(), 0);
    EXPECT_TRUE(visibleWindows("Nuvel").isEmpty());

    // Open is Activate: it shows the tray window and opens nothing, whatever it is given.
    const QDBusMessage open = QDBusConnection::sessionBus().call(
        call("Open",
             {QStringList{"file:///etc/passwd", "https://127.0.0.1/", "/bin/sh"}, longData}),
        QDBus::Block, 10000);
    EXPECT_EQ(open.type(), QDBusMessage::ReplyMessage) << open.errorMessage().toStdString();
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 1; }));
    EXPECT_EQ(breathPanels(), 0);
    EXPECT_TRUE(alive());
    EXPECT_FALSE(QFile::exists(openedLog())) << "an opener was called";
}

TEST_F(DBusFace, TwoHundredBreatheCallsAtOnceMakeOneBreath)
{
    std::vector<QDBusPendingCall> calls;
    for (int i = 0; i < 200; ++i)
        calls.push_back(QDBusConnection::sessionBus().asyncCall(
            call("ActivateAction", {"breathe", noParameters(), noPlatformData()}), 10000));
    for (QDBusPendingCall &pending : calls) {
        pending.waitForFinished();
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    }
    EXPECT_TRUE(eventually([] { return breathPanels() == 1; }));
    // Still one once every call has been handled: Activate, asked after all of them were
    // answered, shows the tray window only after the work they left behind.
    const QDBusMessage activate = QDBusConnection::sessionBus().call(
        call("Activate", {noPlatformData()}), QDBus::Block, 10000);
    EXPECT_EQ(activate.type(), QDBusMessage::ReplyMessage) << activate.errorMessage().toStdString();
    EXPECT_TRUE(eventually([] { return visibleWindows("Nuvel").size() == 2; }));
    EXPECT_EQ(breathPanels(), 1);
    EXPECT_TRUE(alive());
    EXPECT_FALSE(QFile::exists(openedLog())) << "an opener was called";
}
