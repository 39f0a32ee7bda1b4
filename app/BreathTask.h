#pragma once

#include "platform/MainQueue.h"

#include <optional>

class BreathModel;

// One breath: six cycles of a 4 s inhale and a 6 s exhale, then 1.2 s on the finished
// screen. It drives the breath only by writing the model's phase fields, playing the
// phase tones and showing and hiding the panel. It runs on the main queue and waits
// between phases without blocking; cancel() cuts the pending wait short, after which it
// writes nothing more.
class BreathTask {
public:
    static constexpr double inhaleSeconds = 4.0;
    static constexpr double exhaleSeconds = 6.0;
    static constexpr double cycleSeconds = inhaleSeconds + exhaleSeconds;
    static constexpr int cycles = 6;
    static constexpr double lingerSeconds = 1.2;
    static constexpr double panelHeight = 360;
    static constexpr float toneVolume = 0.3f;

    explicit BreathTask(BreathModel &model);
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
    void run();
    void inhale();
    void exhale();
    void finishCycle();
    void linger();
    void end() { finished_ = true; }
    void playTone(const char *name);
    void logPhase(const char *phase) const;
    // Waits on the main queue until `offset` seconds after the breath began, then
    // continues unless the task was cancelled meanwhile.
    void waitUntil(double offset, void (BreathTask::*next)());
    void schedule(double seconds, void (BreathTask::*next)());

    BreathModel &model_;
    // When the breath began, on the main queue's monotonic clock.
    double started_ = 0;
    int cycle_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    std::optional<platform::MainQueue::Ticket> pending_;
};
