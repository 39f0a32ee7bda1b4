// The reminder: when it comes on the virtual clock (its interval, "Later", a breath, a
// locked screen, a full-screen window, an absent user), what it says in both languages,
// what its buttons do, what it leaves behind when no notification server answers, and how
// its interval is stored.
#include "app/NuvelApp.h"
#include "app/model/BreathModel.h"
#include "app/settings/RhythmRows.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/tray/BreathReminder.h"
#include "app/tray/MenuWindow.h"
#include "app/tray/ReminderRow.h"
#include "app/update/UpdateCenter.h"
#include "platform/dbus/DBusNotifications.h"
#include "support/ModelFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

namespace {

constexpr double minute = 60;

QStringList keysOf(const std::vector<platform::Notifications::Action> &actions)
{
    QStringList keys;
    for (const auto &action : actions)
        keys << action.key + QLatin1Char('=') + action.label;
    return keys;
}

} // namespace

class ReminderTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        reminder_.emplace(*model_, queue_, notifications_, session_);
    }
    void TearDown() override
    {
        reminder_.reset();
        model_.reset();
        ModelFixture::TearDown();
    }
    // Each model change is followed on the queue's next turn, so the breath's end is seen
    // at the moment it happens.
    void after(double seconds) { queue_.advance(seconds); }
    size_t reminders() const { return notifications_.shown.size(); }
    // The minutes from the start to the first reminder from now on (checked minute by
    // minute, up to `limit`); -1 when none came.
    int minutesToNextReminder(int limit = 300)
    {
        const size_t before = reminders();
        for (int i = 1; i <= limit; ++i) {
            after(minute);
            if (reminders() > before)
                return i;
        }
        return -1;
    }
    void breathe()
    {
        model_->breath().start();
        queue_.runDue();
        ASSERT_TRUE(model_->breath().running());
    }
    void breatheToTheEnd()
    {
        breathe();
        after(61.2);
        ASSERT_FALSE(model_->breath().running());
    }

    // Made once the fixture's model is in place, gone before it goes.
    std::optional<BreathReminder> reminder_;
};

TEST_F(ReminderTest, OffByDefaultItSchedulesNothingAsksNothingAndStoresNothing)
{
    EXPECT_EQ(model_->settings().remindMinutes(), 0);
    breatheToTheEnd();
    after(5 * 60 * minute);
    EXPECT_EQ(queue_.pending(), 0u);
    EXPECT_EQ(reminder_->nextCheck(), std::nullopt);
    EXPECT_EQ(session_.asked, 0);
    EXPECT_EQ(reminders(), 0u);
    EXPECT_EQ(settingsFileText(), "");
}

TEST_F(ReminderTest, ComesEveryIntervalWithOneTimerAndBothButtons)
{
    for (const int interval : {30, 60, 90, 120}) {
        SCOPED_TRACE(interval);
        model_->settings().setRemindMinutes(interval);
        EXPECT_EQ(minutesToNextReminder(), interval);
        // One timer, nothing else, until the next one.
        EXPECT_EQ(queue_.pending(), 1u);
        EXPECT_EQ(minutesToNextReminder(), interval);
        EXPECT_EQ(session_.asked, 2);
        session_.asked = 0;
        model_->settings().setRemindMinutes(0);
        queue_.runDue();
        EXPECT_EQ(queue_.pending(), 0u);
    }
    const auto &last = notifications_.shown.back();
    EXPECT_EQ(last.appName, "Nuvel");
    EXPECT_EQ(last.summary, "Time for a slow minute");
    EXPECT_EQ(keysOf(last.actions),
              (QStringList{"breathe=Breathe now", "later=Later", "default=Breathe now"}));
}

TEST_F(ReminderTest, SaysTheChosenLengthInEitherLanguage)
{
    const struct {
        LanguageChoice language;
        int minutes;
        const char *summary;
        QStringList actions;
    } cases[] = {
        {LanguageChoice::en,
         3,
         "Time for three slow minutes",
         {"breathe=Breathe now", "later=Later", "default=Breathe now"}},
        {LanguageChoice::en,
         10,
         "Time for ten slow minutes",
         {"breathe=Breathe now", "later=Later", "default=Breathe now"}},
        {LanguageChoice::zh,
         1,
         "该慢慢呼吸一分钟了",
         {"breathe=现在呼吸", "later=稍后", "default=现在呼吸"}},
        {LanguageChoice::zh,
         5,
         "该慢慢呼吸五分钟了",
         {"breathe=现在呼吸", "later=稍后", "default=现在呼吸"}},
    };
    model_->settings().setRemindMinutes(30);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.summary);
        model_->settings().setLanguageChoice(c.language);
        model_->settings().setMinutes(c.minutes);
        ASSERT_EQ(minutesToNextReminder(), 30);
        EXPECT_EQ(notifications_.shown.back().summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(keysOf(notifications_.shown.back().actions), c.actions);
    }
    EXPECT_EQ(notifications_.shown.back().appName, "澄息");
}

TEST_F(ReminderTest, LaterAsksAgainInTenMinutes)
{
    model_->settings().setRemindMinutes(60);
    ASSERT_EQ(minutesToNextReminder(), 60);
    after(2 * minute);
    notifications_.press("later");
    EXPECT_EQ(minutesToNextReminder(), 10);
    EXPECT_FALSE(model_->breath().running());
    // Then the interval again.
    EXPECT_EQ(minutesToNextReminder(), 60);
}

TEST_F(ReminderTest, BreatheNowOrTheNotificationItselfStartsABreathThatResetsTheCount)
{
    model_->settings().setRemindMinutes(30);
    for (const char *key : {"breathe", "default"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(minutesToNextReminder(), 30);
        after(20);
        notifications_.press(key);
        queue_.runDue();
        EXPECT_TRUE(model_->breath().running());
        const int withdrawn = notifications_.withdrawn;
        // The breath's phases run 60 s; the count starts at their end.
        after(60);
        EXPECT_FALSE(model_->breath().running());
        EXPECT_EQ(notifications_.withdrawn, withdrawn);
        const size_t before = reminders();
        after(30 * minute - 0.5);
        EXPECT_EQ(reminders(), before);
        after(0.5);
        EXPECT_EQ(reminders(), before + 1);
    }
    // During a breath the button brings its panel forward and starts nothing new.
    breathe();
    const BreathTask *task = model_->breath().task();
    notifications_.press("breathe");
    queue_.runDue();
    EXPECT_EQ(model_->breath().task(), task);
}

TEST_F(ReminderTest, NoneDuringABreathAndTheCountStartsAgainAfterOne)
{
    model_->settings().setRemindMinutes(30);
    model_->settings().setMinutes(10);
    after(25 * minute);
    breathe();
    // The ten-minute breath runs across the moment the reminder was due.
    after(10 * minute);
    EXPECT_EQ(reminders(), 0u);
    after(1.2);
    ASSERT_FALSE(model_->breath().running());
    // The end of its last phase (25 + 10 min) starts a whole interval.
    after(30 * minute - 1.3);
    EXPECT_EQ(reminders(), 0u);
    after(0.2);
    EXPECT_EQ(reminders(), 1u);
}

TEST_F(ReminderTest, HeldBackWhileTheUserIsAwayOrTheScreenLockedThenCountedAnew)
{
    model_->settings().setRemindMinutes(30);
    const struct {
        const char *name;
        void (*away)(fakes::SessionState &);
    } cases[] = {
        {"locked", [](fakes::SessionState &s) { s.isLocked = true; }},
        {"away", [](fakes::SessionState &s) { s.idle = 30 * minute; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = reminders();
        c.away(session_);
        after(30 * minute);
        after(40 * minute);
        EXPECT_EQ(reminders(), before);
        // Asked again once a minute while away, not more.
        EXPECT_EQ(queue_.pending(), 1u);
        ASSERT_TRUE(reminder_->nextCheck());
        EXPECT_LE(*reminder_->nextCheck() - queue_.monotonicNow(), 60.0);
        session_ = {};
        // Back: a whole interval from the first check that sees the user.
        EXPECT_EQ(minutesToNextReminder(), 31);
    }
    // Idle for less than the interval is not away.
    session_.idle = 30 * minute - 1;
    EXPECT_EQ(minutesToNextReminder(), 30);
}

// The lock is asked of the desktop without waiting: a breath taken before the answer
// comes has started a count of its own, which the late answer leaves alone.
TEST_F(ReminderTest, AnAnswerThatComesAfterABreathChangesNothing)
{
    model_->settings().setRemindMinutes(30);
    session_.slow = true;
    after(30 * minute);
    ASSERT_TRUE(session_.unanswered);
    EXPECT_EQ(queue_.pending(), 0u);
    breatheToTheEnd();
    session_.answerLock();
    EXPECT_EQ(reminders(), 0u);
    EXPECT_EQ(queue_.pending(), 1u);
    session_.slow = false;
    EXPECT_EQ(minutesToNextReminder(), 30);
}

TEST_F(ReminderTest, HeldBackWhileAWindowIsFullScreenThenShownAtOnce)
{
    model_->settings().setRemindMinutes(30);
    session_.fullScreen = true;
    after(30 * minute);
    after(45 * minute);
    EXPECT_EQ(reminders(), 0u);
    session_.fullScreen = false;
    EXPECT_EQ(minutesToNextReminder(), 1);
    EXPECT_EQ(minutesToNextReminder(), 30);
}

TEST_F(ReminderTest, WithoutAServerOrItsButtonsTheBreathStaysDueUntilTheNext)
{
    model_->settings().setRemindMinutes(30);
    for (const bool noServer : {true, false}) {
        SCOPED_TRACE(noServer);
        ASSERT_EQ(minutesToNextReminder(), 30);
        if (noServer)
            notifications_.answerFailed();
        else
            notifications_.answerShown(false);
        EXPECT_TRUE(reminder_->due());
        // Still due at the next reminders.
        ASSERT_EQ(minutesToNextReminder(), 30);
        EXPECT_TRUE(reminder_->due());
        breatheToTheEnd();
        EXPECT_FALSE(reminder_->due());
    }
    notifications_.answerShown(true);
    EXPECT_FALSE(reminder_->due());
}

TEST_F(ReminderTest, TheIntervalIsStoredOnlyWhenNotOffAndBadValuesReadAsOff)
{
    for (const int interval : {30, 60, 90, 120}) {
        model_->settings().setRemindMinutes(interval);
        EXPECT_TRUE(
            settingsFileText().contains(QStringLiteral("nuvel.remindMinutes=%1\n").arg(interval)))
            << settingsFileText().toStdString();
    }
    // An interval that is not offered is no choice at all.
    model_->settings().setRemindMinutes(45);
    EXPECT_EQ(model_->settings().remindMinutes(), 120);
    model_->settings().setRemindMinutes(0);
    EXPECT_FALSE(settingsFileText().contains("remind")) << settingsFileText().toStdString();

    const char *const lines[] = {"nuvel.remindMinutes=45",
                                 "nuvel.remindMinutes=-30",
                                 "nuvel.remindMinutes=thirty",
                                 "nuvel.remindMinutes=30.0",
                                 "nuvel.remindMinutes=\"30\"x",
                                 "nuvel.remindMinutes=",
                                 "nuvel.remindMinutes=99999999999999999999"};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        const QByteArray contents = QByteArray("[General]\n") + line + "\n";
        writeSettingsFile(contents);
        reopenSettings();
        BreathModel reread(shortcut_, modelServices());
        EXPECT_EQ(reread.settings().remindMinutes(), 0);
        BreathReminder quiet(reread, queue_, notifications_, session_);
        EXPECT_EQ(quiet.nextCheck(), std::nullopt);
        EXPECT_EQ(settingsFileText().toUtf8(), contents);
    }
    writeSettingsFile("[General]\nnuvel.remindMinutes=90\n");
    reopenSettings();
    BreathModel stored(shortcut_, modelServices());
    EXPECT_EQ(stored.settings().remindMinutes(), 90);
}

TEST_F(ReminderTest, TheRemindMeRowInBothLanguages)
{
    UpdateCenter updates{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
    SettingsView view(*model_, updates, keyMonitors_);
    view.show();
    QCoreApplication::processEvents();
    QComboBox *picker = view.form()->rhythmRows()->remindPicker();
    const auto options = [picker] {
        QStringList all;
        for (int i = 0; i < picker->count(); ++i)
            all << picker->itemText(i);
        return all;
    };
    EXPECT_EQ(picker->accessibleName(), "Remind me");
    EXPECT_EQ(options(), (QStringList{"Off", "Every 30 minutes", "Every hour", "Every 90 minutes",
                                      "Every 2 hours"}));
    EXPECT_EQ(picker->currentIndex(), 0);
    emit picker->activated(2);
    EXPECT_EQ(model_->settings().remindMinutes(), 60);
    EXPECT_EQ(minutesToNextReminder(), 60);

    model_->settings().setLanguageChoice(LanguageChoice::zh);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->accessibleName() == "提醒我"; }));
    EXPECT_EQ(options(), (QStringList{"关闭", "每 30 分钟", "每小时", "每 90 分钟", "每 2 小时"}));
    EXPECT_EQ(picker->currentIndex(), 2);
}

// The program's own wiring, on this test's bus where no notification server answers: the
// reminder is not lost, the tray item's label carries it until the next breath.
class ReminderAppTest : public TestPlatform {
protected:
    // The fakes, with the notifications of the bus.
    platform::Services servicesWithBusNotifications()
    {
        const platform::Services fakes = services();
        return {fakes.preferences,    fakes.desktop,    fakes.mainQueue,   fakes.sounds,
                fakes.keyboardLayout, fakes.loginItems, fakes.keyMonitors, fakes.hotKeys,
                fakes.https,          fakes.browser,    notifications_,    fakes.session,
                fakes.idleInhibitor};
    }

    platform::DBusNotifications notifications_;
};

TEST_F(ReminderAppTest, WithoutANotificationServerTheTrayLabelSaysABreathIsDue)
{
    writeSettingsFile("[General]\nnuvel.remindMinutes=30\n");
    reopenSettings();
    NuvelApp app(servicesWithBusNotifications(), UpdateLookup::Endpoint{});
    EXPECT_EQ(app.label(), "Nuvel");
    queue_.advance(30 * minute);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.reminder().due(); }));
    EXPECT_EQ(app.label(), "Nuvel · Time for a slow minute");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.trayIcon()->toolTip() == app.label(); }));
    app.breathe();
    queue_.runDue();
    EXPECT_EQ(app.label(), "Inhale");
    queue_.advance(61.2);
    EXPECT_EQ(app.label(), "Nuvel");
}

// The tray item's window carries the reminder's line, from the program's own wiring; it
// says the breath is due where the tray item's label does.
TEST_F(ReminderAppTest, TheTrayWindowSaysWhenTheNextReminderComesAndWhenABreathIsDue)
{
    writeSettingsFile("[General]\nnuvel.remindMinutes=30\n");
    reopenSettings();
    NuvelApp app(servicesWithBusNotifications(), UpdateLookup::Endpoint{});
    const ReminderRow *row = app.menuWindow().findChild<ReminderRow *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "Next reminder at " + shortTime(queue_.now() + 30 * minute, false));
    app.reminderPause().pauseForAnHour();
    EXPECT_EQ(row->text(),
              "Reminders paused until " + shortTime(queue_.now() + 60 * minute, false));
    app.reminderPause().lift();
    queue_.advance(30 * minute);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.reminder().due(); }));
    EXPECT_EQ(row->text(), "Time for a slow minute");
}
