#include "app/core/ReminderPause.h"

#include "platform/PreferenceStore.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

QString keyName()
{
    return QString::fromLatin1(ReminderPause::key);
}

} // namespace

ReminderPause::ReminderPause(platform::PreferenceStore &store, platform::MainQueue &queue,
                             QObject *parent)
    : QObject(parent)
    , store_(store)
    , queue_(queue)
{
    readStored();
    connect(&store_, &platform::PreferenceStore::changedOutside, this, [this] {
        const std::optional<double> before = until_;
        readStored();
        if (until_ != before)
            emit changed();
    });
}

ReminderPause::~ReminderPause()
{
    cancelTimer();
}

void ReminderPause::readStored()
{
    cancelTimer();
    until_.reset();
    const std::optional<QString> text = store_.textValue(keyName());
    if (!text)
        return;
    const QDateTime end = QDateTime::fromString(*text, Qt::ISODate);
    // Unreadable: not ours to judge, left as it is.
    if (!end.isValid())
        return;
    until_ = double(end.toSecsSinceEpoch());
    check();
}

void ReminderPause::pauseForAnHour()
{
    pauseUntil(std::floor(queue_.now()) + hourSeconds);
}

void ReminderPause::pauseUntilTomorrow()
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(qint64(std::floor(queue_.now())));
    const QDateTime midnight = now.toLocalTime().date().addDays(1).startOfDay();
    pauseUntil(double(midnight.toSecsSinceEpoch()));
}

void ReminderPause::pauseUntil(double end)
{
    const QString text = QDateTime::fromSecsSinceEpoch(qint64(end), Qt::UTC).toString(Qt::ISODate);
    // Not saved, not paused: the window keeps offering the pause.
    if (!store_.setText(keyName(), text))
        return;
    cancelTimer();
    until_ = end;
    check();
    emit changed();
}

void ReminderPause::lift()
{
    cancelTimer();
    if (!until_)
        return;
    until_.reset();
    store_.remove(keyName());
    emit changed();
}

void ReminderPause::check()
{
    if (!until_)
        return;
    const double left = *until_ - queue_.now();
    if (left <= 0 || left > longestSeconds) {
        lift();
        return;
    }
    cancelTimer();
    // The wait runs on the monotonic clock, which stands still while the machine sleeps.
    timer_ = queue_.post(std::min(left, recheckSeconds), [this] {
        timer_.reset();
        check();
    });
}

void ReminderPause::cancelTimer()
{
    if (timer_)
        queue_.cancel(*timer_);
    timer_.reset();
}
