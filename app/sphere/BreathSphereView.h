#pragma once

#include "app/sphere/BreathSphere.h"
#include "app/sphere/CountRenderer.h"
#include "app/sphere/LineSpans.h"
#include "app/sphere/SphereRenderer.h"
#include "app/sphere/WordRenderer.h"
#include "platform/WindowPixels.h"

#include <QRegion>
#include <QWidget>
#include <array>
#include <optional>
#include <span>

namespace platform {
class FrameClock;
class MainQueue;
} // namespace platform

// Shows one BreathSphere with its word, redrawn on every display frame while on screen.
// The sphere's 228-point square sits centred with `overhang` points around it, room for
// the full glow and the outermost particles. The view takes no mouse input, so an owner
// short of room may let that margin overlap its neighbours.
class BreathSphereView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int overhang = 8;

    // Draws each frame at the moment `queue`'s steady clock gives. Where `directPixels`
    // gives the view pixels of its own in its window, frames go there past Qt's painting.
    explicit BreathSphereView(const platform::MainQueue &queue, QWidget *parent = nullptr,
                              platform::WindowPixelsMaker directPixels = nullptr);

    void setSphere(const BreathSphere &sphere);
    const BreathSphere &sphere() const { return sphere_; }
    // Counts the whole seconds left until `ends` (on the steady clock) under the word;
    // none counts nothing.
    void setCountdown(std::optional<double> ends);
    // The count the next frame shows ("8" … "1"); empty when none.
    QString countdownText() const;
    const platform::FrameClock &frameClock() const { return *clock_; }
    // How many frames went straight to the window, past Qt's painting (on X11).
    int directFrames() const { return directFrames_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Places the particles for moment `now`.
    void prepare(double now);
    // Draws the next frame: only the pixels it or the last one drew are drawn again.
    void tick();
    // Draws the frame into the view's own pixels and puts them on the screen; false where
    // that cannot be done, and Qt paints the frame.
    bool showDirectly();
    // Whether the view may paint its window's plain background under itself, so Qt need
    // not fill it first: nothing but that background lies below any of its pixels.
    bool backdropIsPlain() const;

    const platform::MainQueue &queue_;
    BreathSphere sphere_;
    platform::FrameClock *clock_;
    // What the view's frames are drawn with, kept from frame to frame.
    SphereRenderer renderer_;
    WordRenderer wordRenderer_;
    CountRenderer countRenderer_;
    // The frame to paint next, and how far from the centre it and the last painted one
    // reach (points).
    bool prepared_ = false;
    BreathSphere::Sample sample_;
    std::span<const BreathSphere::Disc> discs_; // placed by renderer_
    double frameReach_ = BreathSphere::reach;
    double paintedReach_ = BreathSphere::reach;
    QRectF wordBounds_;
    // The countdown's end and its box; the box is drawn again with the word's.
    std::optional<double> countdownEnds_;
    QRectF countBounds_;
    QString count_;
    int countSeconds_ = 0;
    QRectF drawnBounds() const { return wordBounds_.united(countBounds_); }
    // The bands a frame draws again; for Qt the same as a region, with the radius it was
    // worked out for (0: none yet).
    std::array<QRect, 12> frameBands_;
    QRegion dirty_;
    double dirtyRadius_ = 0;
    // Frames drawn past Qt: the pixels, the last frame's backdrop, and whether the window
    // shows everything of the last one (a new word or backdrop draws every pixel).
    // The view's child; null where frames go through Qt alone.
    platform::WindowPixels *pixels_;
    // What a frame put past Qt must draw again: where this frame's and the last one's
    // particles lie, and the glow and the word when the fill moved; the last frame's fill
    // and image size; the rectangles drawn and put.
    LineSpans directDamage_;
    LineSpans discBoxes_;
    LineSpans lastDiscBoxes_;
    double directFill_ = 0;
    // The count's seconds in the last frame put straight to the window.
    int directCountSeconds_ = 0;
    QSize directSize_;
    std::array<QRect, 32> directRects_;
    QRgb directBackdrop_ = 0;
    bool directCurrent_ = false;
    bool shownDirectly_ = false;
    int directFrames_ = 0;
};
