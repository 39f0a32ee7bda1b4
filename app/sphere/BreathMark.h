#pragma once

#include "app/core/BreathRhythm.h"
#include "app/sphere/BreathSphere.h"
#include "app/sphere/SphereRenderer.h"

#include <QWidget>

namespace platform {
class FrameClock;
class MainQueue;
} // namespace platform

// The program's living emblem: the breath sphere without a word, breathing the chosen
// rhythm on the absolute clock (with the default rhythm a ten-second cycle, four seconds
// in, six out), scaled to `side` points and cut to a circle. Every mark on screen breathes
// in step. The clock is the queue's steady one: it keeps the wall clock's seconds as they
// were when the program began, so setting the wall clock does not make the mark jump.
class BreathMark final : public QWidget {
    Q_OBJECT
public:
    // Draws each frame at the moment `queue`'s steady clock gives.
    BreathMark(const platform::MainQueue &queue, BreathSkin skin, double side,
               QWidget *parent = nullptr);

    void setSkin(BreathSkin skin);
    BreathSkin skin() const { return skin_; }
    void setRhythm(const RhythmTimes &times);
    const RhythmTimes &rhythm() const { return rhythm_; }
    double side() const { return side_; }
    // While the mark moves (not still).
    const platform::FrameClock &frameClock() const { return *clock_; }
    // Where the desktop asks for less motion the mark holds still, full, and asks for no
    // frames.
    void setStill(bool still);
    bool isStill() const { return !clock_; }

    // The sphere the mark shows at moment `now` (Unix seconds, on the steady clock).
    static BreathSphere sphereAt(double now, BreathSkin skin, const RhythmTimes &times = {});
    // The mark's frame at `now`: the scaled sphere inside the circle, transparent
    // elsewhere, at `pixelRatio` device pixels per point, drawn with `renderer`.
    static QImage frame(SphereRenderer &renderer, double now, BreathSkin skin, double side,
                        double pixelRatio, const RhythmTimes &times = {});
    // Clears everything outside the circle inscribed in `image`, with an antialiased edge.
    static void cutToCircle(QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const platform::MainQueue &queue_;
    BreathSkin skin_;
    double side_;
    RhythmTimes rhythm_;
    platform::FrameClock *clock_;
    SphereRenderer renderer_;
};
