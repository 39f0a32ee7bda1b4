/*
 * Holds queued jobs and open requests until a test calls advance() or answer(), which run the
 * callbacks on the caller's stack.
 */
#include "support/Fakes.h"

#include <algorithm>

namespace fakes {

platform::MainQueue::Ticket VirtualQueue::post(double delaySeconds, Job job)
{
    const Ticket ticket = next_++;
    double due = now_ + std::max(0.0, delaySeconds);
    // Zero-delay jobs neither run late nor use up the count: after deliverLate(2, 1), post(0) is
    // due now and post(1) in 3 s.
    if (delaySeconds > 0 && lateJobs_ > 0) {
        --lateJobs_;
        due += lateBy_;
    }
    jobs_.emplace(ticket, Entry{due, std::move(job)});
    return ticket;
}

void VirtualQueue::advance(double seconds)
{
    const double end = now_ + seconds;
    for (;;) {
        // Earliest due job; posting order breaks ties, as on a real loop.
        auto next = jobs_.end();
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            if (it->second.due <= end + 1e-9 &&
                (next == jobs_.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == jobs_.end())
            break;
        now_ = std::max(now_, next->second.due);
        // Taken out before it runs, so the job may post or cancel freely; one it posts that is due
        // by `end` runs in this same call.
        Job job = std::move(next->second.job);
        jobs_.erase(next);
        job();
    }
    now_ = std::max(now_, end);
}

int SoundRecorder::count(const QString &name) const
{
    return int(std::count_if(played.begin(), played.end(),
                             [&](const auto &entry) { return entry.first == name; }));
}

void HttpsClient::answer(std::optional<int> status, const QByteArray &body)
{
    if (open_.empty())
        return;
    // Removed first, so a get() made inside the callback queues behind the remaining requests.
    Done done = std::move(open_.front());
    open_.pop_front();
    done({status, body});
}

} // namespace fakes
