#pragma once

#include "app/BreathViewSphere.h"

#include <QPoint>
#include <QPointF>

class QImage;
class QPainter;

// A frame of the sphere rasterised straight into an image we own: one pass for the glow
// and a few pixels per particle. QPainter spends most of a frame setting up 320 tiny
// antialiased ellipses; this draws the same picture in a fraction of the time.
namespace sphereraster {

// Writes every pixel of `layer` (ARGB32 premultiplied). Surface point p lands on layer
// pixel coordinates origin + p × scale.
void render(QImage &layer, QPointF origin, double scale, const BreathSphere::Sample &sample,
            const std::vector<BreathSphere::Disc> &discs, QSizeF size, BreathSkin skin);

// Blends one antialiased disc of `colour` at `opacity`, centred at pixel coordinates
// (x, y), over the layer. Its coverage adds up to its area, also where the edge cuts it.
void paintDisc(QImage &layer, double x, double y, double radius, const Rgb &colour, double opacity);

// The painter's points-to-device-pixels scale when it paints upright (no rotation or
// shear, equal scales, plain source-over); 0 otherwise.
double uprightScale(const QPainter &painter);

// The device pixel that holds the top-left corner of logical point `point`.
QPointF devicePoint(const QPainter &painter, QPointF point);

// Blends `image` with its top-left pixel on device pixel `pixel`, pixel for pixel,
// whatever the painter's transform (which must be upright).
void blitAt(QPainter &painter, const QImage &image, QPoint pixel);

} // namespace sphereraster
