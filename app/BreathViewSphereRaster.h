#pragma once

#include "app/BreathViewSphere.h"

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

class QImage;
class QPainter;

// A frame of the sphere rasterised straight into an image we own: one pass for the glow
// and a few pixels per particle. QPainter turns each of 320 tiny ellipses into a path of
// curves before filling it, and splits the large gradient fill over a thread pool that
// the main thread then waits for; this draws the same picture in under a third of the
// time.
namespace sphereraster {

// Writes every pixel of `layer` (ARGB32 premultiplied). Surface point p lands on layer
// pixel coordinates origin + p × scale.
void render(QImage &layer, QPointF origin, double scale, const BreathSphere::Sample &sample,
            const std::vector<BreathSphere::Disc> &discs, QSizeF size, BreathSkin skin);

// x × a / 255 on each byte of a premultiplied pixel, a from 0 to 255 (255 keeps x).
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Blends one antialiased disc of `colour` at `opacity`, centred at pixel coordinates
// (x, y), over the layer. Its coverage adds up to its area, also where the edge cuts it.
void paintDisc(QImage &layer, double x, double y, double radius, const Rgb &colour, double opacity);

// The painter's points-to-device-pixels scale when it paints upright (no rotation or
// shear, equal scales, plain source-over); 0 otherwise.
double uprightScale(const QPainter &painter);

// Where logical point `point` lands, in device pixels.
QPointF devicePoint(const QPainter &painter, QPointF point);

// Blends `image` with its top-left pixel on device pixel `pixel`, pixel for pixel,
// whatever the painter's transform (which must be upright) and whatever pixel ratio the
// image carries.
void blitAt(QPainter &painter, const QImage &image, QPoint pixel);

} // namespace sphereraster
