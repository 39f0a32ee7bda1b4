// The reminder through a real notification server: dunst on the test's own bus and
// display. Its context menu (the program it runs as "dmenu", here a script that records
// the menu and picks a line) is how a user chooses a button with the keyboard.
#include "app/model/BreathModel.h"
#include "app/tray/BreathReminder.h"
#include "platform/BuildInfo.h"
#include "platform/dbus/DBusNotifications.h"
#include "support/HostProcess.h"
#include "support/ModelFixture.h"
#include "support/TextFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

QString dunstctl(const QStringList &arguments)
{
    QProcess control;
    control.start(QStringLiteral("dunstctl"), arguments);
    control.waitForFinished(10000);
    return QString::fromUtf8(control.readAllStandardOutput()).trimmed();
}

} // namespace

class ReminderDunstTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        menu_ = dir_.filePath("menu.txt");
        const QString pick = dir_.filePath("pick.sh");
        // Records the menu dunst offers and chooses the line of `choice`.
        ASSERT_TRUE(writeText(pick,
                              "#!/bin/sh\ncat > '" + menu_.toUtf8() + "'\ngrep -m1 \"$(cat '" +
                                  dir_.filePath("choice").toUtf8() + "')\" '" + menu_.toUtf8() +
                                  "'\n",
                              true));
        ASSERT_TRUE(writeText(dir_.filePath("dunstrc"),
                              "[global]\n    dmenu = " + pick.toUtf8() + "\n" + timeouts()));
        startDunst();
        reminder_.emplace(*model_, queue_, serverNotifications_, session_);
    }
    void TearDown() override
    {
        reminder_.reset();
        model_.reset();
        ModelFixture::TearDown();
    }

    void startDunst()
    {
        ASSERT_TRUE(dunst_.start({"dunst", "-config", dir_.filePath("dunstrc")},
                                 QProcessEnvironment::systemEnvironment(),
                                 dir_.filePath("dunst.log")));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.freedesktop.Notifications"));
            },
            10000))
            << readText(dir_.filePath("dunst.log")).toStdString();
    }

    // Rules for dunst's time-outs in its configuration; none: its default, 10 s.
    virtual QByteArray timeouts() const { return "[urgency_normal]\n    timeout = 0\n"; }

    // Chooses the menu line that holds `label`, through dunst's context menu.
    void choose(const QString &label)
    {
        ASSERT_TRUE(writeText(dir_.filePath("choice"), label.toUtf8()));
        dunstctl({QStringLiteral("context")});
    }

    QString menu_;
    HostProcess dunst_;
    platform::DBusNotifications serverNotifications_;
    // Made once dunst is there, gone before the model goes.
    std::optional<BreathReminder> reminder_;
};

TEST_F(ReminderDunstTest, TheNotificationArrivesWithBothButtonsAndBreatheNowStartsABreath)
{
    model_->settings().setRemindMinutes(30);
    queue_.advance(30 * 60);
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));
    choose(QStringLiteral("Breathe now"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            queue_.runDue();
            return model_->breath().running();
        },
        10000));
    const QString menu = readText(menu_);
    EXPECT_TRUE(menu.contains("#Breathe now (Time for a slow minute)")) << menu.toStdString();
    EXPECT_TRUE(menu.contains("#Later (Time for a slow minute)")) << menu.toStdString();
    EXPECT_FALSE(reminder_->due());
}

TEST_F(ReminderDunstTest, ActivatingTheNotificationItselfStartsABreath)
{
    model_->settings().setRemindMinutes(30);
    queue_.advance(30 * 60);
    // Nuvel knows the notification's id once the server's answer is in; a click before
    // that would be another client's.
    bool shown = false;
    QObject::connect(&serverNotifications_, &platform::Notifications::shown, [&] { shown = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));
    // What a click on it does: its default action, with no menu.
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            queue_.runDue();
            return model_->breath().running();
        },
        10000))
        << "displayed: " << dunstctl({"count", "displayed"}).toStdString() << "\n"
        << readText(dir_.filePath("dunst.log")).toStdString();
    EXPECT_FALSE(QFile::exists(menu_));
}

TEST_F(ReminderDunstTest, LaterThroughTheServerAsksAgainInTenMinutes)
{
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    model_->settings().setRemindMinutes(60);
    queue_.advance(60 * 60);
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));
    const double shownAt = queue_.monotonicNow();
    choose(QStringLiteral("稍后"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reminder_->nextCheck() && *reminder_->nextCheck() < shownAt + 60 * 60; },
        10000));
    EXPECT_DOUBLE_EQ(*reminder_->nextCheck(), shownAt + BreathReminder::laterSeconds);
    EXPECT_TRUE(readText(menu_).contains("#现在呼吸 (该慢慢呼吸一分钟了)"))
        << readText(menu_).toStdString();
    EXPECT_FALSE(model_->breath().running());
}

TEST_F(ReminderDunstTest, AfterTheServerIsReplacedTheNextReminderIsANewNotification)
{
    model_->settings().setRemindMinutes(30);
    bool shown = false;
    QObject::connect(&serverNotifications_, &platform::Notifications::shown, [&] { shown = true; });
    queue_.advance(30 * 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));

    // Restarted while the reminder is on screen, the server counts its ids from 1 again
    // and gives Nuvel's old one to another application.
    dunst_.stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.Notifications"));
        },
        10000));
    startDunst();
    QDBusMessage other = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    other << QStringLiteral("Mail") << 0u << QString() << QStringLiteral("New mail") << QString()
          << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap() << -1;
    const QDBusMessage otherId = QDBusConnection::sessionBus().call(other);
    ASSERT_EQ(otherId.type(), QDBusMessage::ReplyMessage) << otherId.errorMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));

    shown = false;
    queue_.advance(30 * 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000));
    // Both are there: the reminder took no other notification's place, and its buttons
    // answer through the new server.
    const bool both = QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "2"; }, 5000);
    EXPECT_TRUE(both) << dunstctl({"count", "displayed"}).toStdString();
    choose(QStringLiteral("Breathe now"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            queue_.runDue();
            return model_->breath().running();
        },
        10000));
}

// The server is told whose notification it is: the desktop entry (for its name, icon and
// per-application settings) and the installed icon. Read off the bus, as dunst got it.
TEST_F(ReminderDunstTest, TheNotificationNamesItsDesktopEntryAndIcon)
{
    const QString appId = QString::fromUtf8(platform::build::appId);
    // Installed where the icon theme looks (this test's XDG_DATA_HOME).
    const QString icons = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/icons/hicolor/scalable/apps");
    ASSERT_TRUE(QDir().mkpath(icons));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NUVEL_SOURCE_DIR "/data/icons/org.nuvel.Nuvel.svg"),
                            icons + u'/' + appId + QStringLiteral(".svg")));
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--session"),
                   QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',"
                                  "member='Notify'")});
    ASSERT_TRUE(monitor.waitForStarted());
    // dbus-monitor says it listens before it prints any call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.canReadLine(); }, 10000));

    model_->settings().setRemindMinutes(30);
    queue_.advance(30 * 60);
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));
    QString call;
    // Asked to stay until answered: the time-out, the last argument, is 0.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            call += QString::fromUtf8(monitor.readAll());
            return call.simplified().contains(QStringLiteral("] int32 0"));
        },
        10000))
        << call.toStdString();
    monitor.terminate();
    monitor.waitForFinished();
    // app_name, replaces_id, app_icon in turn; the hints hold the desktop entry.
    const QString simplified = call.simplified();
    EXPECT_TRUE(simplified.contains(
        QStringLiteral("string \"Nuvel\" uint32 0 string \"%1\" string").arg(appId)))
        << call.toStdString();
    EXPECT_TRUE(simplified.contains(
        QStringLiteral("dict entry( string \"desktop-entry\" variant string \"%1\" )").arg(appId)))
        << call.toStdString();
    EXPECT_TRUE(
        simplified.contains(QStringLiteral("dict entry( string \"urgency\" variant byte 1 )")))
        << call.toStdString();
    EXPECT_TRUE(simplified.contains(QStringLiteral("string \"One minute of Calm 4·6 breathing.\"")))
        << call.toStdString();
    // The installed icon is named; no pixels of its own.
    EXPECT_FALSE(simplified.contains(QStringLiteral("image-data"))) << call.toStdString();
}

// dunst as it comes: a notification that asks for nothing stays 10 s.
class ReminderDunstDefaultsTest : public ReminderDunstTest {
protected:
    QByteArray timeouts() const override { return {}; }
};

TEST_F(ReminderDunstDefaultsTest, TheReminderOutlastsTheServersTimeOutUntilAnswered)
{
    model_->settings().setRemindMinutes(30);
    queue_.advance(30 * 60);
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));
    // Another application's notification beside it, with the server's own time-out.
    QDBusMessage other = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    other << QStringLiteral("Mail") << 0u << QString() << QStringLiteral("New mail") << QString()
          << QStringList() << QVariantMap() << -1;
    ASSERT_EQ(QDBusConnection::sessionBus().call(other).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "2"; }, 10000));
    // Once the other has gone by itself, the reminder is still there.
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 30000));
    EXPECT_EQ(dunstctl({"count", "history"}), "1");
    EXPECT_FALSE(reminder_->due());
    choose(QStringLiteral("Later"));
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "0"; }, 10000));
    EXPECT_FALSE(reminder_->due());
}

TEST_F(ReminderDunstDefaultsTest, AReminderLostWithItsServerLeavesTheBreathDueUntilTheNext)
{
    bool shown = false;
    QObject::connect(&serverNotifications_, &platform::Notifications::shown, [&] { shown = true; });
    model_->settings().setRemindMinutes(30);
    queue_.advance(30 * 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return dunstctl({"count", "displayed"}) == "1"; }, 10000));
    EXPECT_FALSE(reminder_->due());
    dunst_.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reminder_->due(); }, 10000));
    model_->breath().start();
    queue_.runDue();
    EXPECT_FALSE(reminder_->due());
}
