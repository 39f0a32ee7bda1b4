#include "app/BreathReminder.h"

#include "app/BreathModel.h"
#include "app/BreathReminderInterval.h"
#include "app/Language.h"
#include "platform/Notifications.h"
#include "platform/SessionState.h"

BreathReminder::BreathReminder(BreathModel &model, platform::MainQueue &queue,
                               platform::Notifications &notifications,
                               platform::SessionState &session, QObject *parent)
    : QObject(parent)
    , model_(model)
    , queue_(queue)
    , notifications_(notifications)
    , session_(session)
{
    connect(&model_, &BreathModel::remindMinutesChanged, this, &BreathReminder::intervalChanged);
    connect(&model_, &BreathModel::willChange, this, &BreathReminder::modelChanged);
    connect(&notifications_, &platform::Notifications::actionInvoked, this,
            &BreathReminder::actionInvoked);
    connect(&notifications_, &platform::Notifications::failed, this, [this] { setDue(true); });
    connect(&notifications_, &platform::Notifications::shown, this, [this](bool withActions) {
        if (!withActions)
            setDue(true);
    });
    intervalChanged();
}

BreathReminder::~BreathReminder()
{
    disarm();
    if (settling_)
        queue_.cancel(*settling_);
}

void BreathReminder::intervalChanged()
{
    if (model_.remindMinutes() == interval_)
        return;
    interval_ = model_.remindMinutes();
    breathing_ = model_.running();
    if (interval_ == 0) {
        disarm();
        setDue(false);
        notifications_.withdraw();
        return;
    }
    restart();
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
    if (interval_ == 0 || model_.running() == breathing_)
        return;
    breathing_ = model_.running();
    if (breathing_) {
        // No reminder during a breath; the one on screen has been answered.
        disarm();
        setDue(false);
        notifications_.withdraw();
    } else {
        restart();
    }
}

void BreathReminder::restart()
{
    heldBack_ = HeldBack::no;
    if (breathing_) {
        disarm();
        return;
    }
    arm(interval_ * 60.0);
}

void BreathReminder::arm(double seconds)
{
    disarm();
    nextCheck_ = queue_.monotonicNow() + seconds;
    timer_ = queue_.post(seconds, [this] {
        timer_.reset();
        nextCheck_.reset();
        countRanOut();
    });
}

void BreathReminder::disarm()
{
    if (timer_)
        queue_.cancel(*timer_);
    timer_.reset();
    nextCheck_.reset();
}

void BreathReminder::countRanOut()
{
    if (interval_ == 0 || breathing_)
        return;
    session_.askLocked(this, [this](bool locked) { lockKnown(locked); });
}

void BreathReminder::lockKnown(bool locked)
{
    // Whatever changed while the desktop was asked (a breath, another interval) has
    // started a count of its own.
    if (interval_ == 0 || breathing_ || timer_)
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
    // servers show it as no button of its own.
    notifications_.show(
        model_.s(Language::productTitleZh, Language::productTitleEn),
        ReminderInterval::sentence(model_.minutes(), chinese), QString(),
        {{QString::fromLatin1(breatheAction), breatheNow},
         {QString::fromLatin1(laterAction),
          model_.s(QStringLiteral("稍后"), QStringLiteral("Later"))},
         {QString::fromLatin1(platform::Notifications::defaultAction), breatheNow}});
}

void BreathReminder::actionInvoked(const QString &key)
{
    if (key == QLatin1String(breatheAction) ||
        key == QLatin1String(platform::Notifications::defaultAction)) {
        model_.startOrPresent();
    } else if (key == QLatin1String(laterAction) && interval_ != 0 && !breathing_) {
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
