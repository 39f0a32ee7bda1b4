#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <optional>

namespace platform {
class PreferenceStore;
}

// Reminders held off at the user's wish: for an hour, or for the rest of the day. Kept
// under "nuvel.remindPausedUntil" (its end, in UTC, ISO 8601) only while it lasts, so a
// restart keeps it. It ends by the wall clock, which is read again at least every
// quarter of an hour: a machine that slept through the end finds it over on waking. An
// end further off than the longest pause (the clock set back, an edited file) is no pause.
class ReminderPause final : public QObject {
    Q_OBJECT
public:
    static constexpr double hourSeconds = 60 * 60;
    // Until tomorrow is at most a day, and an hour more where the clocks go back.
    static constexpr double longestSeconds = 25 * 60 * 60;
    static constexpr double recheckSeconds = 15 * 60;
    static constexpr const char *key = "nuvel.remindPausedUntil";

    ReminderPause(platform::PreferenceStore &store, platform::MainQueue &queue,
                  QObject *parent = nullptr);
    ~ReminderPause() override;

    // When the pause ends, in wall-clock seconds since 1970; none when not paused.
    std::optional<double> until() const { return until_; }
    bool active() const { return until_.has_value(); }

    void pauseForAnHour();
    // Until the next midnight of the local time zone.
    void pauseUntilTomorrow();
    // Ends the pause now.
    void lift();

signals:
    // It began, moved or ended.
    void changed();

private:
    void pauseUntil(double end);
    void readStored();
    // Ends a pause that is over, else waits to look again.
    void check();
    void cancelTimer();

    platform::PreferenceStore &store_;
    platform::MainQueue &queue_;
    std::optional<double> until_;
    std::optional<platform::MainQueue::Ticket> timer_;
};
