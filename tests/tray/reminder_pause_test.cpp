// Reminders that stay until answered, a pause the user asks for, and the tray window's
// line about them, all on the virtual clock: how the notification is sent, what a drop
// without an answer leaves behind, how a pause is kept across a restart and ends by the
// wall clock, and that clock jumps and sleep bring no burst of reminders.
#include "app/core/ReminderPause.h"
#include "app/model/BreathModel.h"
#include "app/tray/BreathReminder.h"
#include "app/tray/ReminderRow.h"
#include "support/TestPlatform.h"

#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

constexpr double minute = 60;

// Seconds since 1970 of a local date and time.
double localMoment(QDate date, QTime time)
{
    return double(QDateTime(date, time).toSecsSinceEpoch());
}

double nextLocalMidnight(double wallSeconds)
{
    const QDate today = QDateTime::fromSecsSinceEpoch(qint64(wallSeconds)).toLocalTime().date();
    return double(today.addDays(1).startOfDay().toSecsSinceEpoch());
}

} // namespace

class ReminderPauseTest : public TestPlatform {
protected:
    void SetUp() override
    {
        TestPlatform::SetUp();
        launch();
    }
    void TearDown() override
    {
        quit();
        TestPlatform::TearDown();
    }
    // As the program makes them, over the settings file as it is now.
    void launch()
    {
        model_.emplace(shortcut_, modelServices());
        pause_.emplace(preferences(), queue_);
        reminder_.emplace(*model_, queue_, notifications_, session_, &*pause_);
    }
    void quit()
    {
        reminder_.reset();
        pause_.reset();
        model_.reset();
    }
    void restart()
    {
        quit();
        reopenSettings();
        launch();
    }

    size_t reminders() const { return notifications_.shown.size(); }
    // Minutes from now to the next reminder, checked minute by minute; -1 when none came.
    int minutesToNextReminder(int limit = 48 * 60)
    {
        const size_t before = reminders();
        for (int i = 1; i <= limit; ++i) {
            queue_.advance(minute);
            if (reminders() > before)
                return i;
        }
        return -1;
    }
    bool pauseStored() const { return settingsFileText().contains("remindPausedUntil"); }

    std::optional<BreathModel> model_;
    std::optional<ReminderPause> pause_;
    std::optional<BreathReminder> reminder_;
};

TEST_F(ReminderPauseTest, TheReminderStaysUntilAnsweredAndSaysItsLengthInEitherLanguage)
{
    model_->settings().setRemindMinutes(30);
    ASSERT_EQ(minutesToNextReminder(), 30);
    const auto &english = notifications_.shown.back();
    EXPECT_EQ(english.options.timeoutMs, 0);
    EXPECT_FALSE(english.options.icon.isNull());
    EXPECT_EQ(english.body, "One minute of Calm 4·6 breathing.");

    model_->settings().setLanguageChoice(LanguageChoice::zh);
    model_->settings().setMinutes(3);
    model_->settings().setRhythm(BreathRhythm(BreathRhythm::box));
    ASSERT_EQ(minutesToNextReminder(), 30);
    EXPECT_EQ(notifications_.shown.back().summary, "该慢慢呼吸三分钟了");
    EXPECT_EQ(notifications_.shown.back().body,
              QStringLiteral("以「%1」的节奏呼吸三分钟。")
                  .arg(BreathRhythm(BreathRhythm::box).name(true)));
}

TEST_F(ReminderPauseTest, DroppedUnansweredTheBreathIsDueUntilTheNextAnsweredItIsWithdrawn)
{
    model_->settings().setRemindMinutes(30);
    enum class Answer { none, later, breathed };
    for (const Answer answer : {Answer::none, Answer::later, Answer::breathed}) {
        SCOPED_TRACE(int(answer));
        ASSERT_EQ(minutesToNextReminder(), 30);
        notifications_.answerShown(true);
        const int withdrawn = notifications_.withdrawn;
        if (answer == Answer::later) {
            notifications_.press("later");
            EXPECT_EQ(notifications_.withdrawn, withdrawn + 1);
        } else if (answer == Answer::breathed) {
            model_->breath().start();
            queue_.runDue();
            EXPECT_EQ(notifications_.withdrawn, withdrawn + 1);
            queue_.advance(61.2);
        }
        // What the server says when its notification goes by itself, or it goes away.
        notifications_.answerDropped();
        EXPECT_EQ(reminder_->due(), answer == Answer::none);
        if (answer == Answer::none) {
            model_->breath().start();
            queue_.runDue();
            EXPECT_FALSE(reminder_->due());
            queue_.advance(61.2);
        } else if (answer == Answer::later) {
            ASSERT_EQ(minutesToNextReminder(), 10);
            notifications_.press("breathe");
            queue_.advance(61.2);
        }
    }
}

TEST_F(ReminderPauseTest, PausedForAnHourThenAWholeIntervalFromItsEndStoredOnlyWhileItLasts)
{
    model_->settings().setRemindMinutes(30);
    queue_.advance(10 * minute);
    pause_->pauseForAnHour();
    EXPECT_TRUE(reminder_->paused());
    EXPECT_EQ(reminder_->nextCheck(), std::nullopt);
    const QString stored =
        QDateTime::fromSecsSinceEpoch(qint64(*pause_->until()), Qt::UTC).toString(Qt::ISODate);
    EXPECT_TRUE(settingsFileText().contains("nuvel.remindPausedUntil=" + stored))
        << settingsFileText().toStdString();
    EXPECT_EQ(minutesToNextReminder(), 60 + 30);
    EXPECT_FALSE(reminder_->paused());
    EXPECT_FALSE(pauseStored()) << settingsFileText().toStdString();
}

TEST_F(ReminderPauseTest, UntilTomorrowEndsAtLocalMidnightAndOutlastsARestart)
{
    model_->settings().setRemindMinutes(30);
    pause_->pauseUntilTomorrow();
    const double midnight = nextLocalMidnight(queue_.now());
    EXPECT_EQ(pause_->until(), midnight);
    queue_.advance(minute);

    restart();
    EXPECT_TRUE(reminder_->paused());
    EXPECT_EQ(pause_->until(), midnight);
    EXPECT_EQ(reminder_->nextCheck(), std::nullopt);
    const int toMidnight = int(std::ceil((midnight - queue_.now()) / minute));
    EXPECT_EQ(minutesToNextReminder(), toMidnight + 30);
    EXPECT_FALSE(pauseStored());
}

TEST_F(ReminderPauseTest, LiftedEarlyTheCountStartsFromThenAndAPauseAnswersTheDueBreath)
{
    model_->settings().setRemindMinutes(60);
    ASSERT_EQ(minutesToNextReminder(), 60);
    notifications_.answerFailed();
    ASSERT_TRUE(reminder_->due());
    const int withdrawn = notifications_.withdrawn;
    pause_->pauseUntilTomorrow();
    EXPECT_FALSE(reminder_->due());
    EXPECT_EQ(notifications_.withdrawn, withdrawn + 1);
    // "Later" from a notification still on some screen does not end the pause.
    notifications_.press("later");
    EXPECT_EQ(reminder_->nextCheck(), std::nullopt);

    queue_.advance(20 * minute);
    pause_->lift();
    EXPECT_FALSE(pauseStored());
    EXPECT_EQ(minutesToNextReminder(), 60);
}

TEST_F(ReminderPauseTest, ClockJumpsAndSleepBringOneReminderNotABurst)
{
    const struct {
        const char *what;
        std::function<void(fakes::VirtualQueue &)> jump;
    } cases[] = {
        {"the clock set forward five hours", [](auto &q) { q.setWallClockBy(5 * 60 * minute); }},
        {"the clock set back five hours", [](auto &q) { q.setWallClockBy(-5 * 60 * minute); }},
        // Asleep the monotonic clock stands and the wall clock runs on.
        {"a night asleep", [](auto &q) { q.setWallClockBy(9 * 60 * minute); }},
        {"stopped for five hours", [](auto &q) { q.freeze(5 * 60 * minute); }},
    };
    model_->settings().setRemindMinutes(30);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        queue_.advance(10 * minute);
        c.jump(queue_);
        const size_t before = reminders();
        queue_.advance(1);
        EXPECT_LE(reminders(), before + 1);
        // Then one an interval again, counted from the last.
        const int first = minutesToNextReminder();
        EXPECT_LE(first, 30);
        EXPECT_EQ(minutesToNextReminder(), 30);
    }
}

TEST_F(ReminderPauseTest, APauseEndsByTheWallClockAcrossSleepAndAClockSetFarBack)
{
    model_->settings().setRemindMinutes(30);
    pause_->pauseUntilTomorrow();
    // Asleep through the night: the machine wakes after the pause's end.
    queue_.setWallClockBy(nextLocalMidnight(queue_.now()) - queue_.now() + 6 * 60 * minute);
    queue_.advance(ReminderPause::recheckSeconds);
    EXPECT_FALSE(pause_->active());
    EXPECT_EQ(minutesToNextReminder(), 30);

    pause_->pauseForAnHour();
    // Set back two days, the hour's end is further off than any pause: none.
    queue_.setWallClockBy(-48 * 60 * minute);
    queue_.advance(ReminderPause::recheckSeconds);
    EXPECT_FALSE(pause_->active());
    EXPECT_FALSE(pauseStored());
}

TEST_F(ReminderPauseTest, AStoredEndTooFarOffIsNoPauseAndAnUnreadableOneIsLeftAlone)
{
    const QString farOff =
        QDateTime::fromSecsSinceEpoch(qint64(queue_.now() + 3 * 24 * 60 * minute), Qt::UTC)
            .toString(Qt::ISODate);
    writeSettingsFile(
        ("[General]\nnuvel.remindMinutes=30\nnuvel.remindPausedUntil=" + farOff + "\n").toUtf8());
    restart();
    EXPECT_FALSE(reminder_->paused());
    EXPECT_FALSE(pauseStored());
    EXPECT_EQ(minutesToNextReminder(), 30);

    const QByteArray unreadable =
        "[General]\nnuvel.remindMinutes=30\nnuvel.remindPausedUntil=soon\n";
    writeSettingsFile(unreadable);
    restart();
    EXPECT_FALSE(reminder_->paused());
    EXPECT_EQ(settingsFileText().toUtf8(), unreadable);
}

TEST_F(ReminderPauseTest, TheTrayWindowsLineAndPauseButtonInBothLanguages)
{
    QWidget window;
    ReminderRow &row = *new ReminderRow(*model_, *reminder_, *pause_, &window);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(row.isHidden()) << "reminders off";

    model_->settings().setRemindMinutes(60);
    QCoreApplication::processEvents();
    ASSERT_FALSE(row.isHidden());
    const double next = queue_.now() + 60 * minute;
    EXPECT_EQ(row.text(), "Next reminder at " + shortTime(next, false));
    EXPECT_EQ(row.pauseButton()->text(), "Pause reminders");
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.pauseButton()->text() == "暂停提醒"; }));
    EXPECT_EQ(row.text(), "下次提醒 " + shortTime(next, true));

    // The button's menu pauses: the line says until when, the button lifts it.
    row.pauseMenu()->findChild<QAction *>("pauseForAnHour")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(row.text(), "提醒已暂停至 " + shortTime(queue_.now() + 60 * minute, true));
    EXPECT_EQ(row.pauseButton()->text(), "恢复提醒");
    model_->settings().setLanguageChoice(LanguageChoice::en);
    row.pauseMenu()->findChild<QAction *>("pauseUntilTomorrow")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.pauseButton()->text() == "Resume reminders"; }));
    EXPECT_EQ(row.text(), "Reminders paused until tomorrow");
    row.pauseButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pause_->active());
    EXPECT_EQ(row.text(), "Next reminder at " + shortTime(queue_.now() + 60 * minute, false));

    // Dropped unanswered, the line says the breath is due.
    ASSERT_EQ(minutesToNextReminder(), 60);
    notifications_.answerShown(true);
    notifications_.answerDropped();
    QCoreApplication::processEvents();
    EXPECT_EQ(row.text(), "Time for a slow minute");
}

TEST_F(ReminderPauseTest, TimesFollowTheChosenLanguagesLocale)
{
    const double afternoon = localMoment(QDate(2027, 1, 2), QTime(14, 30));
    const QLocale before;
    // A system locale that speaks the language gives its own form; another, the language's.
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    EXPECT_EQ(shortTime(afternoon, false), "14:30");
    EXPECT_EQ(shortTime(afternoon, true), "14:30");
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(shortTime(afternoon, false),
              QLocale(QLocale::English).toString(QTime(14, 30), QLocale::ShortFormat));
    EXPECT_TRUE(shortTime(afternoon, false).startsWith("2:30"))
        << shortTime(afternoon, false).toStdString();
    QLocale::setDefault(before);
}
