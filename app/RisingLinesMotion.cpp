#include "app/RisingLinesMotion.h"

#include <cmath>

void RisingLinesMotion::start(double now)
{
    started_ = now;
    pausedAt_.reset();
    drag_ = 0;
}

double RisingLinesMotion::offset(double moment, double period) const
{
    if (period <= 1 || !started_)
        return 0;
    const double elapsed = std::max(0.0, moment - *started_);
    return -std::fmod(speed * elapsed, period);
}

double RisingLinesMotion::shownOffset(double moment, double period) const
{
    const double clock = offset(pausedAt_.value_or(moment), period);
    if (period <= 1)
        return 0;
    // Wrapped so that a drag of any length, either way, stays on the loop.
    const double wrapped = std::fmod(clock + drag_, period);
    return wrapped > 0 ? wrapped - period : wrapped;
}

void RisingLinesMotion::dragTo(double now, double translation)
{
    if (!pausedAt_)
        pausedAt_ = now;
    drag_ = translation;
}

void RisingLinesMotion::finishDrag(double now, double period)
{
    const double shown = shownOffset(now, period);
    if (period > 1) {
        // Re-time the start so the clock alone gives the shift that was on screen.
        double ahead = std::fmod(-shown, period);
        if (ahead < 0)
            ahead += period;
        started_ = now - ahead / speed;
    }
    pausedAt_.reset();
    drag_ = 0;
}
