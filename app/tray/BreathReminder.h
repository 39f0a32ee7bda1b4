#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <QString>
#include <optional>

class BreathModel;
class ReminderPause;

namespace platform {
class Notifications;
class SessionState;
} // namespace platform

// Reminds the user to breathe every model.settings().remindMinutes(), with a notification whose
// buttons start a breath ("Breathe now", as the shortcut does; so does the notification
// itself) or ask again in ten minutes ("Later"). A breath starts the count anew from its
// end. When the count runs out the desktop is asked whether the user is there: locked or
// away (idle for at least the interval) holds the reminder back and, once the user is
// back, starts the count anew; a full-screen window holds it back until it is gone. While
// held back the desktop is asked again every minute. The notification stays until it is
// answered and goes once the user breathes or answers; where no notification server
// answers (or it shows no buttons), or the server drops it unanswered, the breath stays due
// until the next breath. While `pause` lasts nothing is scheduled; its end counts a whole
// interval anew. With reminders off nothing is scheduled and the desktop is never asked.
class BreathReminder final : public QObject {
    Q_OBJECT
public:
    static constexpr double laterSeconds = 10 * 60;
    static constexpr double recheckSeconds = 60;
    // The keys of the notification's buttons.
    static constexpr const char *breatheAction = "breathe";
    static constexpr const char *laterAction = "later";

    BreathReminder(BreathModel &model, platform::MainQueue &queue,
                   platform::Notifications &notifications, platform::SessionState &session,
                   ReminderPause *pause = nullptr, QObject *parent = nullptr);
    ~BreathReminder() override;

    // A reminder came that no notification showed with its buttons; until the next breath.
    bool due() const { return due_; }
    // When the desktop is next asked, on the queue's monotonic clock; none when never.
    std::optional<double> nextCheck() const { return nextCheck_; }
    // The same moment on the wall clock, in seconds since 1970, as of now.
    std::optional<double> nextCheckAt() const;
    // Reminders are on and held off by the user's pause.
    bool paused() const;

signals:
    void dueChanged();
    // nextCheck() or paused() changed.
    void scheduleChanged();

private:
    enum class HeldBack { no, userAway, fullScreen };

    void intervalChanged();
    void modelChanged();
    void settle();
    void restart();
    void arm(double seconds);
    void disarm();
    void countRanOut();
    void lockKnown(bool locked);
    void remind();
    void actionInvoked(const QString &key);
    void setDue(bool due);
    void pauseChanged();
    void dropped();

    BreathModel &model_;
    platform::MainQueue &queue_;
    platform::Notifications &notifications_;
    platform::SessionState &session_;
    ReminderPause *pause_;
    int interval_ = 0;
    bool breathing_ = false;
    std::optional<platform::MainQueue::Ticket> settling_;
    HeldBack heldBack_ = HeldBack::no;
    bool due_ = false;
    // A reminder is on the desktop, unanswered.
    bool outstanding_ = false;
    std::optional<platform::MainQueue::Ticket> timer_;
    std::optional<double> nextCheck_;
};
