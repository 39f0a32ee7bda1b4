#include "platform/qt/QtMainQueue.h"

#include "platform/qt/KernelTimer.h"

#include <QDateTime>
#include <vector>

namespace platform {

namespace {

// To the nanosecond, where QDateTime gives milliseconds.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

QtMainQueue::QtMainQueue(QObject *parent)
    : QObject(parent)
    , timer_(new KernelTimer([this] { runDue(); }, this))
    , steadyOffset_(wallSeconds() - monotonicNow())
{
}

double QtMainQueue::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double QtMainQueue::monotonicNow() const
{
    // The clock the jobs wait by.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

double QtMainQueue::steadyNow() const
{
    return monotonicNow() + steadyOffset_;
}

MainQueue::Ticket QtMainQueue::post(double delaySeconds, Job job)
{
    const Ticket ticket = nextTicket_++;
    // Rounded up to the nanosecond, so the job never runs early.
    const auto delay = std::chrono::ceil<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::max(0.0, delaySeconds)));
    const Key key{Clock::now() + delay, ticket};
    const bool first = jobs_.empty() || key < jobs_.begin()->first;
    jobs_.emplace(key, std::move(job));
    dueAt_.emplace(ticket, key.first);
    if (first)
        timer_->armAt(key.first);
    return ticket;
}

void QtMainQueue::cancel(Ticket ticket)
{
    const auto found = dueAt_.find(ticket);
    if (found == dueAt_.end())
        return;
    jobs_.erase(Key{found->second, ticket});
    dueAt_.erase(found);
    // The timer may still ring for it: it then finds nothing due and waits for the next.
}

void QtMainQueue::runDue()
{
    // Only what was due when the timer rang: a job posted by one of these for "now" runs
    // on a later turn of the loop.
    // A list of its own for each turn: a job that spins a loop of its own (a dialog) may
    // run this again within it.
    const auto now = Clock::now();
    std::vector<Key> due;
    for (auto job = jobs_.begin(); job != jobs_.end() && job->first.first <= now; ++job)
        due.push_back(job->first);
    for (const Key &key : due) {
        const auto found = jobs_.find(key);
        if (found == jobs_.end())
            continue; // cancelled by a job before it
        Job job = std::move(found->second);
        jobs_.erase(found);
        dueAt_.erase(key.second);
        // Armed before the job runs, so the others still run on time within such a loop.
        armForNext();
        job();
    }
    armForNext();
}

void QtMainQueue::armForNext()
{
    if (jobs_.empty())
        timer_->disarm();
    else
        timer_->armAt(jobs_.begin()->first.first);
}

} // namespace platform
