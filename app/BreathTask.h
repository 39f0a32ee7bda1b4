#pragma once

#include "app/BreathModel.h"
#include "platform/MainQueue.h"

#include <array>
#include <optional>

namespace platform {
class SoundPlayer;
}

// One breath: as many whole cycles of the model's rhythm as fit in its length (at least
// one; with the defaults six cycles of a 4 s inhale and a 6 s exhale), then 1.2 s on the
// finished screen. A cycle is an inhale, a hold, an exhale and a hold; a hold of no
// length is left out. The rhythm and the length are taken when the breath is made. It
// drives the breath only by writing the model's phase fields, playing the phase tones
// and showing and hiding the panel. It runs on the main queue and waits between phases
// without blocking; cancel() cuts the pending wait short, after which it writes nothing
// more.
class BreathTask {
public:
    static constexpr double lingerSeconds = 1.2;
    static constexpr double panelHeight = 360;
    static constexpr float toneVolume = 0.3f;

    // Waits on `queue` and plays its tones on `sounds`.
    BreathTask(BreathModel &model, platform::MainQueue &queue, platform::SoundPlayer &sounds);
    ~BreathTask();
    BreathTask(const BreathTask &) = delete;
    BreathTask &operator=(const BreathTask &) = delete;

    // Starts the run on the next turn of the main queue.
    void begin();
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // True once the run has ended, by itself or by cancellation.
    bool isFinished() const { return finished_; }

private:
    // One phase of the cycle: what the model shows, how long, when it ends within the
    // cycle, and its tone (none for a hold).
    struct Phase {
        BreathModel::Step step;
        double seconds;
        double ends;
        const char *tone;
    };

    void run();
    void beginPhase();
    void endPhase();
    void finish();
    void linger();
    void end() { finished_ = true; }
    void playTone(const char *name);
    void logPhase(const char *phase) const;
    // Waits on the main queue until `offset` seconds after the breath began, then
    // continues unless the task was cancelled meanwhile.
    void waitUntil(double offset, void (BreathTask::*next)());
    void schedule(double seconds, void (BreathTask::*next)());

    BreathModel &model_;
    platform::MainQueue &queue_;
    platform::SoundPlayer &sounds_;
    std::array<Phase, 4> phases_;
    double cycleSeconds_;
    int cycles_;
    // When the breath began, on the main queue's monotonic clock.
    double started_ = 0;
    int cycle_ = 0;
    size_t phase_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    std::optional<platform::MainQueue::Ticket> pending_;
};
