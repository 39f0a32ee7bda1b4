#pragma once

#include "app/core/BreathStep.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <array>
#include <optional>

class BreathSettings;
class PhaseSink;

namespace platform {
class SoundPlayer;
}

// One breath: as many whole cycles of the chosen rhythm as fit in its length (at least
// one; with the defaults six cycles of a 4 s inhale and a 6 s exhale), then 1.2 s on the
// finished screen. A cycle is an inhale, a hold, an exhale and a hold; a hold of no
// length is left out. The rhythm and the length are taken when the breath is made. It
// drives the breath only by writing its phases to a sink, playing the phase tones
// and showing and hiding the panel. It runs on the main queue and waits between phases
// without blocking; cancel() cuts the pending wait short, after which it writes nothing
// more.
//
// Every deadline is reckoned from the breath's start, so a busy loop that runs a phase
// change a little late shifts none after it. A wake-up far later than a busy loop gives
// (stallSeconds) means the process was stopped or starved: SIGSTOP, a debugger, swapping.
// Then the breath takes the stall as a pause: the phase change that was due happens once,
// now, with its tone, and the phase it begins keeps its whole length; every later
// deadline moves by the stall, so the breath lasts that much longer. (A suspended machine
// needs nothing of this: the monotonic clock stands still while it sleeps.)
class BreathTask {
public:
    static constexpr double lingerSeconds = 1.2;
    // Far beyond the few milliseconds a loaded machine is late by, and shorter than any
    // phase (at least half a second), so a stall never passes over a phase.
    static constexpr double stallSeconds = 0.25;
    static constexpr float toneVolume = 0.3f;

    // Writes its phases to `phases`, takes its rhythm and length from `settings` now and
    // whether to sound from them at each tone, waits on `queue` and plays its tones on
    // `sounds`.
    BreathTask(PhaseSink &phases, const BreathSettings &settings, platform::MainQueue &queue,
               platform::SoundPlayer &sounds);
    ~BreathTask();
    BreathTask(const BreathTask &) = delete;
    BreathTask &operator=(const BreathTask &) = delete;

    // Starts the run on the next turn of the main queue.
    void begin();
    void cancel();
    // True once the run has ended, by itself or by cancellation.
    bool isFinished() const { return finished_; }
    // How many cycles the breath runs, and which one is under way (from 1; the last
    // one once the breath has finished).
    int cycles() const { return cycles_; }
    int cycle() const { return std::min(cycle_ + 1, cycles_); }
    // How long its cycles take together, seconds: the breath's length without its stalls.
    double seconds() const { return cycles_ * cycleSeconds_; }

private:
    // One phase of the cycle: what the breath shows, how long, when it ends within the
    // cycle, and its tone (none for a hold).
    struct Phase {
        BreathStep step;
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
    // Waits on the main queue until `offset` seconds after the breath began (and its
    // pauses), then continues unless the task was cancelled meanwhile.
    void waitUntil(double offset, void (BreathTask::*next)());
    // The end of a wait: a stall becomes a pause, then the breath goes on.
    void woke();
    void schedule(double seconds, void (BreathTask::*next)());
    double deadline() const { return started_ + paused_ + due_; }

    PhaseSink &sink_;
    const BreathSettings &settings_;
    platform::MainQueue &queue_;
    platform::SoundPlayer &sounds_;
    std::array<Phase, 4> phases_;
    double cycleSeconds_;
    int cycles_;
    // When the breath began, on the main queue's monotonic clock.
    double started_ = 0;
    // How long the stalls so far have paused the breath.
    double paused_ = 0;
    // The pending wait's end, as an offset like waitUntil's, and what comes after it.
    double due_ = 0;
    void (BreathTask::*afterWait_)() = nullptr;
    int cycle_ = 0;
    size_t phase_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    std::optional<platform::MainQueue::Ticket> pending_;
};
