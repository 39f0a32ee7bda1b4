#include "app/tray/BreathReminder.h"

#include "app/core/Language.h"
#include "app/core/ReminderInterval.h"
#include "app/core/ReminderPause.h"
#include "app/model/BreathModel.h"
#include "app/tray/TrayIcon.h"
#include "platform/Notifications.h"
#include "platform/SessionState.h"

#include <utility>

BreathReminder::BreathReminder(BreathModel &model, platform::MainQueue &queue,
                               platform::Notifications &notifications,
                               platform::SessionState &session, ReminderPause *pause,
                               QObject *parent)
    : QObject(parent)
    , model_(model)
    , queue_(queue)
    , notifications_(notifications)
    , session_(session)
    , pause_(pause)
{
    connect(&model_, &BreathModel::remindMinutesChanged, this, &BreathReminder::intervalChanged);
    connect(&model_, &BreathModel::willChange, this, &BreathReminder::modelChanged);
    connect(&notifications_, &platform::Notifications::actionInvoked, this,
            &BreathReminder::actionInvoked);
    connect(&notifications_, &platform::Notifications::failed, this, [this] {
        outstanding_ = false;
        setDue(true);
    });
    connect(&notifications_, &platform::Notifications::dropped, this, &BreathReminder::dropped);
    if (pause_)
        connect(pause_, &ReminderPause::changed, this, &BreathReminder::pauseChanged);
    connect(&notifications_, &platform::Notifications::shown, this, [this](bool withActions) {
        if (!withActions)
            setDue(true);
    });
    intervalChanged();
}

BreathReminder::~BreathReminder()
{
    // Without a word to anyone: whoever follows it may be gone already.
    if (timer_)
        queue_.cancel(*timer_);
    if (settling_)
        queue_.cancel(*settling_);
}

void BreathReminder::intervalChanged()
{
    if (model_.settings().remindMinutes() == interval_)
        return;
    interval_ = model_.settings().remindMinutes();
    breathing_ = model_.breath().running();
    if (interval_ == 0) {
        disarm();
        setDue(false);
        outstanding_ = false;
        notifications_.withdraw();
        emit scheduleChanged();
        return;
    }
    restart();
    emit scheduleChanged();
}

bool BreathReminder::paused() const
{
    return interval_ != 0 && pause_ && pause_->active();
}

std::optional<double> BreathReminder::nextCheckAt() const
{
    if (!nextCheck_)
        return std::nullopt;
    return queue_.now() + (*nextCheck_ - queue_.monotonicNow());
}

void BreathReminder::pauseChanged()
{
    if (interval_ == 0)
        return;
    if (pause_->active()) {
        // Paused is answered: nothing waits for the user meanwhile.
        disarm();
        setDue(false);
        outstanding_ = false;
        notifications_.withdraw();
    } else {
        restart();
    }
    emit scheduleChanged();
}

void BreathReminder::dropped()
{
    if (!outstanding_)
        return;
    outstanding_ = false;
    setDue(true);
}

void BreathReminder::modelChanged()
{
    // The model tells before a value changes: the breath's state is read on the next turn.
    // With reminders off there is nothing to follow.
    if (interval_ == 0 || settling_)
        return;
    settling_ = queue_.post(0, [this] {
        settling_.reset();
        settle();
    });
}

void BreathReminder::settle()
{
    if (interval_ == 0 || model_.breath().running() == breathing_)
        return;
    breathing_ = model_.breath().running();
    if (breathing_) {
        // No reminder during a breath; the one on screen has been answered.
        disarm();
        setDue(false);
        outstanding_ = false;
        notifications_.withdraw();
    } else {
        restart();
    }
}

void BreathReminder::restart()
{
    heldBack_ = HeldBack::no;
    if (breathing_ || paused()) {
        disarm();
        return;
    }
    arm(interval_ * 60.0);
}

void BreathReminder::arm(double seconds)
{
    if (timer_)
        queue_.cancel(*timer_);
    nextCheck_ = queue_.monotonicNow() + seconds;
    timer_ = queue_.post(seconds, [this] {
        timer_.reset();
        nextCheck_.reset();
        countRanOut();
    });
    emit scheduleChanged();
}

void BreathReminder::disarm()
{
    if (timer_)
        queue_.cancel(*timer_);
    timer_.reset();
    if (nextCheck_) {
        nextCheck_.reset();
        emit scheduleChanged();
    }
}

void BreathReminder::countRanOut()
{
    if (interval_ == 0 || breathing_ || paused())
        return;
    session_.askLocked(this, [this](bool locked) { lockKnown(locked); });
}

void BreathReminder::lockKnown(bool locked)
{
    // Whatever changed while the desktop was asked (a breath, another interval, a pause)
    // has started a count of its own.
    if (interval_ == 0 || breathing_ || timer_ || paused())
        return;
    const std::optional<double> idle = session_.idleSeconds();
    const bool away = locked || (idle && *idle >= interval_ * 60.0);
    if (away) {
        heldBack_ = HeldBack::userAway;
        arm(recheckSeconds);
        return;
    }
    if (heldBack_ == HeldBack::userAway) {
        // Back from a break at least as long as the interval: that was the rest.
        restart();
        return;
    }
    if (session_.fullScreenActive()) {
        heldBack_ = HeldBack::fullScreen;
        arm(recheckSeconds);
        return;
    }
    heldBack_ = HeldBack::no;
    remind();
    arm(interval_ * 60.0);
}

void BreathReminder::remind()
{
    const bool chinese = model_.chinese();
    const QString breatheNow = model_.s(QStringLiteral("现在呼吸"), QStringLiteral("Breathe now"));
    // A server acts on a click on the notification only when it has a default action;
    // servers show it as no button of its own. It stays until answered: one that goes by
    // itself is easily missed.
    constexpr int iconPixels = 64;
    outstanding_ = true;
    notifications_.show(model_.s(Language::productTitleZh, Language::productTitleEn),
                        ReminderInterval::sentence(model_.settings().minutes(), chinese),
                        ReminderInterval::body(model_.settings().minutes(),
                                               model_.settings().rhythm().name(chinese), chinese),
                        {{QString::fromLatin1(breatheAction), breatheNow},
                         {QString::fromLatin1(laterAction),
                          model_.s(QStringLiteral("稍后"), QStringLiteral("Later"))},
                         {QString::fromLatin1(platform::Notifications::defaultAction), breatheNow}},
                        {.timeoutMs = 0, .icon = trayImage(TrayState::idle, iconPixels)});
}

void BreathReminder::actionInvoked(const QString &key)
{
    // Answered: a server that keeps notifications after a button (or resident ones)
    // would leave it standing.
    if (std::exchange(outstanding_, false))
        notifications_.withdraw();
    if (key == QLatin1String(breatheAction) ||
        key == QLatin1String(platform::Notifications::defaultAction)) {
        model_.breath().startOrPresent();
    } else if (key == QLatin1String(laterAction) && interval_ != 0 && !breathing_ && !paused()) {
        heldBack_ = HeldBack::no;
        arm(laterSeconds);
    }
}

void BreathReminder::setDue(bool due)
{
    if (due == due_)
        return;
    due_ = due;
    emit dueChanged();
}
