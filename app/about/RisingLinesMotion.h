#pragma once

#include <optional>

// The time and drag arithmetic of the rising column. Moments are wall-clock seconds
// (MainQueue::now()); shifts and periods are in points. The shift is
// computed afresh from the clock for every frame, so the rising never drifts.
class RisingLinesMotion {
public:
    static constexpr double speed = 10; // points per second

    // The column starts rising from the top at `now`; any drag is forgotten.
    void start(double now);

    // The clock's shift at `moment`: in (-period, 0], 0 before the start.
    double offset(double moment, double period) const;
    // The shift on screen: frozen while held, plus the drag, wrapped into (-period, 0].
    double shownOffset(double moment, double period) const;

    // A drag moved to `translation` points below its press point (negative: above).
    // The first change holds the column at `now`.
    void dragTo(double now, double translation);
    // Releases the drag: the column rises on from the shift shown at release.
    void finishDrag(double now, double period);

    // A still column moves only by hand: it keeps the shift shown at `now`, and rises on
    // from there when it is let move again.
    void setStill(double now, bool still, double period);
    bool isStill() const { return still_; }
    // Moves a still column by `points` (negative: up), wrapped onto the loop.
    void scrollBy(double points, double period);

    bool isHeld() const { return pausedAt_.has_value(); }
    std::optional<double> started() const { return started_; }
    std::optional<double> pausedAt() const { return pausedAt_; }
    double drag() const { return drag_; }

private:
    std::optional<double> started_;
    std::optional<double> pausedAt_;
    double drag_ = 0;
    bool still_ = false;
    double stillShift_ = 0; // a still column's shift, in (-period, 0]
};
