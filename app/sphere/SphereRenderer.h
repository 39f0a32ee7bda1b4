#pragma once

#include "app/sphere/BreathSphere.h"
#include "app/sphere/Canvas.h"

#include <QImage>
#include <QRegion>
#include <optional>
#include <span>

class QPainter;

// Draws frames of a BreathSphere, keeping what the drawing works in (the placed particles,
// the rasteriser's lines and coverage, a layer for painters it cannot draw into directly)
// from one frame to the next, so that a steady frame allocates nothing. Each view that
// draws a sphere owns one; nothing is shared between them.
class SphereRenderer {
public:
    using Sample = BreathSphere::Sample;
    using Disc = BreathSphere::Disc;

    // Places the particles of a frame (BreathSphere::place). The discs stay valid until
    // the next call, or the next draw() that places them itself.
    std::span<const Disc> place(const Sample &sample, double clock, QSizeF size, BreathSkin skin);

    // Draws the glow and the cloud centred in a surface of `size` points. Nothing else is
    // drawn: the surface keeps what was behind the glow. The drawing reaches
    // BreathSphere::reach points from the centre, beyond a 228-point surface; the
    // painter's device or clip cuts it.
    void draw(QPainter &painter, const Sample &sample, double clock, QSizeF size, BreathSkin skin);
    // The same with the particles placed already (by place() for this sample).
    void draw(QPainter &painter, const Sample &sample, std::span<const Disc> discs, QSizeF size,
              BreathSkin skin);
    // The same over `backdrop`, an opaque colour first painted wherever the painter may
    // paint (a widget's update region): for a view that paints its own background.
    void drawOver(QPainter &painter, QRgb backdrop, const Sample &sample,
                  std::span<const Disc> discs, QSizeF size, BreathSkin skin);
    // Blends the frame over `canvas` (sphereraster::renderOver), surface point p landing on
    // pixel origin + p × scale: for pixels the caller holds itself.
    void renderOver(const sphereraster::Canvas &canvas, std::optional<quint32> backdrop,
                    QPointF origin, double scale, const Sample &sample, std::span<const Disc> discs,
                    QSizeF size, BreathSkin skin);

    // The same frame drawn with one QPainter gradient fill and one antialiased ellipse per
    // particle: the plain form draw() must look like, kept to compare against.
    static void drawReference(QPainter &painter, const Sample &sample, double clock, QSizeF size,
                              BreathSkin skin);

private:
    static void drawPlain(QPainter &painter, const Sample &sample, std::span<const Disc> discs,
                          QSizeF size, BreathSkin skin);

    BreathSphere::Placement placement_;
    sphereraster::Scratch scratch_;
    // The device pixels a frame drawn straight into the painter's image may change.
    QRegion clip_;
    // Every frame writes all of its pixels.
    QImage layer_;
};
