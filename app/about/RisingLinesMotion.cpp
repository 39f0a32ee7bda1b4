#include "app/about/RisingLinesMotion.h"

#include <cmath>

namespace {

// A shift brought onto the loop, (-period, 0].
double wrap(double shift, double period)
{
    const double wrapped = std::fmod(shift, period);
    return wrapped > 0 ? wrapped - period : wrapped;
}

} // namespace

void RisingLinesMotion::start(double now)
{
    started_ = now;
    pausedAt_.reset();
    drag_ = 0;
    stillShift_ = 0;
}

double RisingLinesMotion::offset(double moment, double period) const
{
    if (period <= 1 || !started_)
        return 0;
    if (still_)
        return wrap(stillShift_, period);
    const double elapsed = std::max(0.0, moment - *started_);
    return -std::fmod(speed * elapsed, period);
}

double RisingLinesMotion::shownOffset(double moment, double period) const
{
    const double clock = offset(pausedAt_.value_or(moment), period);
    if (period <= 1)
        return 0;
    // Wrapped so that a drag of any length, either way, stays on the loop.
    return wrap(clock + drag_, period);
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
    if (still_) {
        stillShift_ = shown;
    } else if (period > 1) {
        // Re-time the start so the clock alone gives the shift that was on screen.
        double ahead = std::fmod(-shown, period);
        if (ahead < 0)
            ahead += period;
        started_ = now - ahead / speed;
    }
    pausedAt_.reset();
    drag_ = 0;
}

void RisingLinesMotion::setStill(double now, bool still, double period)
{
    if (still == still_)
        return;
    if (still) {
        stillShift_ = offset(now, period);
        still_ = true;
        return;
    }
    const double shown = offset(now, period);
    still_ = false;
    if (started_ && period > 1)
        started_ = now + shown / speed; // the clock alone gives the shift that was shown
}

void RisingLinesMotion::scrollBy(double points, double period)
{
    if (still_ && period > 1)
        stillShift_ = wrap(stillShift_ + points, period);
}
