#include "platform/QtMainQueue.h"

#include <QDateTime>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace platform {

QtMainQueue::QtMainQueue(QObject *parent)
    : QObject(parent)
{
}

double QtMainQueue::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double QtMainQueue::monotonicNow() const
{
    // The clock Qt's timers run by.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

MainQueue::Ticket QtMainQueue::post(double delaySeconds, Job job)
{
    const Ticket ticket = nextTicket_++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // Breath phases are timed to the millisecond; coarse timers may drift by 5 %.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, ticket, timer, job = std::move(job)] {
        pending_.erase(ticket);
        timer->deleteLater();
        job();
    });
    pending_.emplace(ticket, timer);
    // Whole milliseconds, rounded up so the job never runs early; the microsecond of slack
    // keeps a delay computed as 3.9999999 s from becoming 4001 ms.
    timer->start(int(std::ceil(std::max(0.0, delaySeconds) * 1000.0 - 0.001)));
    return ticket;
}

void QtMainQueue::cancel(Ticket ticket)
{
    const auto found = pending_.find(ticket);
    if (found == pending_.end())
        return;
    found->second->stop();
    found->second->deleteLater();
    pending_.erase(found);
}

} // namespace platform
