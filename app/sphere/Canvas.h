#pragma once

#include "app/sphere/BreathSphere.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QtGlobal>
#include <optional>
#include <span>
#include <vector>

class QImage;
class QPainter;

// A frame of the sphere rasterised by hand: one pass for the glow and a few pixels per
// particle, blended straight into the painter's image where it allows (a widget's
// backing store) and else into a layer of our own. QPainter turns each of 320 tiny
// ellipses into a path of curves before filling it, and splits the large gradient fill
// over a thread pool that the main thread then waits for; this draws the same picture
// in a fraction of the time.
// Marks a function to be built twice, the second time for processors with AVX2 (with
// its single-instruction rounding and wider vectors), the copy chosen when loaded.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define SPHERE_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef SPHERE_AVX2_CLONES
#define SPHERE_AVX2_CLONES
#endif

namespace sphereraster {

// The pixels of a 32-bit premultiplied image (ARGB32_Premultiplied, or RGB32 whose alpha
// stays 255 under blending) that a frame may change: those inside the clip rectangles,
// which lie inside the image, do not overlap and are sorted from the top as a region's
// are (by top line, and so by bottom line too).
struct Canvas {
    quint32 *bits = nullptr;
    qsizetype stride = 0; // pixels from one line to the next
    std::span<const QRect> clip;
};

// What the rasteriser works in, kept from frame to frame by whoever draws so that a
// steady frame allocates nothing. Each drawing owner has its own.
struct Scratch {
    // Each line of the glow's box as last worked out, with each pixel's 255 − alpha in
    // all four bytes beside it, and the frame each line was made in.
    std::vector<quint32> glowLines;
    std::vector<quint32> glowInverses;
    std::vector<quint64> glowMadeIn;
    quint64 glowFrame = 0;
    // A disc's box of coverage values, and each of its columns' squared distance from the
    // disc's centre. They only grow: a small disc after a large one sets no values it will
    // not write. Room for boxes of 64 × 64 pixels at once (the largest particle's is 40 × 33
    // at ratio 4), so drawing does not grow them disc by disc.
    std::vector<float> coverage = std::vector<float>(64 * 64);
    std::vector<float> columns = std::vector<float>(64);
};

// Every pixel of `image`, which must be 32-bit premultiplied; `whole` holds the rectangle.
Canvas canvasOf(QImage &image, QRect &whole);

// Blends a frame of the sphere over `canvas`. Surface point p lands on pixel coordinates
// origin + p × scale.
void render(Scratch &scratch, const Canvas &canvas, QPointF origin, double scale,
            const BreathSphere::Sample &sample, std::span<const BreathSphere::Disc> discs,
            QSizeF size, BreathSkin skin);

// The same over `backdrop`, an opaque pixel (alpha 255): every clip pixel is written, as
// if the clip were filled with it first, and the canvas's old pixels are not read.
void renderOver(Scratch &scratch, const Canvas &canvas, std::optional<quint32> backdrop,
                QPointF origin, double scale, const BreathSphere::Sample &sample,
                std::span<const BreathSphere::Disc> discs, QSizeF size, BreathSkin skin);

// Writes every pixel of `layer` (ARGB32 premultiplied): the frame over transparency.
void render(Scratch &scratch, QImage &layer, QPointF origin, double scale,
            const BreathSphere::Sample &sample, std::span<const BreathSphere::Disc> discs,
            QSizeF size, BreathSkin skin);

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
// (x, y), over the canvas. Its coverage adds up to its area, also where the edge cuts it.
void paintDisc(Scratch &scratch, const Canvas &canvas, double x, double y, double radius,
               const Rgb &colour, double opacity);
void paintDisc(Scratch &scratch, QImage &layer, double x, double y, double radius,
               const Rgb &colour, double opacity);

// The painter's points-to-device-pixels scale when it paints upright (no rotation or
// shear, equal scales, plain source-over); 0 otherwise.
double uprightScale(const QPainter &painter);

// Where logical point `point` lands, in device pixels.
QPointF devicePoint(const QPainter &painter, QPointF point);

// The image under an upright painter that a frame may be blended into by hand: a raster
// image of 32-bit premultiplied pixels, painted at full opacity without a clip of the
// painter's own. `clip` receives the device pixels it may change (a widget's update
// region, or the whole image). Null when the painter draws anywhere else.
QImage *directImage(QPainter &painter, QRegion &clip);
// The same image as a canvas to blend into, limited to `clip`, which must outlive it.
std::optional<Canvas> directCanvas(QPainter &painter, QRegion &clip);

// Blends `image` with its top-left pixel on device pixel `pixel`, pixel for pixel,
// whatever the painter's transform (which must be upright) and whatever pixel ratio the
// image carries.
void blitAt(QPainter &painter, const QImage &image, QPoint pixel);

} // namespace sphereraster
