#include "app/BreathViewSphereRaster.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sphereraster {

namespace {

quint32 premultiplied(const Rgb &colour, double opacity)
{
    const auto channel = [](double value) { return quint32(value * 255 + 0.5); };
    const double a = std::clamp(opacity, 0.0, 1.0);
    return channel(a) << 24 | channel(colour.r * a) << 16 | channel(colour.g * a) << 8 |
           channel(colour.b * a);
}

// The radial gradient of accent at `opacity` (radius `inner` and less) fading to
// transparent at `radius`, interpolated premultiplied as QRadialGradient does. Pixels
// outside it are cleared, so this pass also erases the previous frame.
void paintGlow(QImage &layer, double cx, double cy, double radius, double inner, const Rgb &accent,
               double opacity)
{
    // Looked up by squared distance: no square root per pixel. 4096 steps keep every
    // entry within one level of the exact value, away from the flat centre.
    constexpr int steps = 4096;
    const double outer2 = radius * radius;
    std::array<quint32, steps + 1> table{};
    for (int k = 0; k < steps; ++k) {
        const double r = std::sqrt((k + 0.5) * outer2 / steps);
        const double t = std::clamp((r - inner) / (radius - inner), 0.0, 1.0);
        table[k] = premultiplied(accent, opacity * (1 - t));
    }
    const double toIndex = steps / outer2;
    const int width = layer.width();
    quint32 *const pixels = reinterpret_cast<quint32 *>(layer.bits());
    const qsizetype stride = layer.bytesPerLine() / 4;
    // When the centre lies on a pixel edge or a pixel centre the glow is mirrored across
    // it: the lower rows are copies of the upper ones and each row's right half mirrors
    // its left half.
    const auto onGrid = [](double twice) { return std::abs(twice - std::round(twice)) < 1e-9; };
    const int mirrorX = onGrid(2 * cx) ? int(std::round(2 * cx)) - 1 : -1;
    const int mirrorY = onGrid(2 * cy) ? int(std::round(2 * cy)) - 1 : -1;
    for (int y = 0; y < layer.height(); ++y) {
        quint32 *row = pixels + y * stride;
        const int twin = mirrorY - y;
        if (mirrorY >= 0 && twin >= 0 && twin < y) {
            std::copy_n(pixels + twin * stride, width, row);
            continue;
        }
        const double dy = y + 0.5 - cy;
        const double dy2 = dy * dy;
        if (dy2 >= outer2) {
            std::fill(row, row + width, 0u);
            continue;
        }
        const double half = std::sqrt(outer2 - dy2);
        const int from = std::clamp(int(std::floor(cx - half)), 0, width);
        const int to = std::clamp(int(std::ceil(cx + half)), from, width);
        std::fill(row, row + from, 0u);
        const int middle = mirrorX >= 0 ? std::clamp(mirrorX / 2 + 1, from, to) : to;
        for (int x = from; x < middle; ++x) {
            const double dx = x + 0.5 - cx;
            row[x] = table[std::min(int((dx * dx + dy2) * toIndex), steps)];
        }
        for (int x = middle; x < to; ++x) {
            const int mirrored = mirrorX - x;
            if (mirrored >= from && mirrored < middle) {
                row[x] = row[mirrored];
            } else {
                const double dx = x + 0.5 - cx;
                row[x] = table[std::min(int((dx * dx + dy2) * toIndex), steps)];
            }
        }
        std::fill(row + to, row + width, 0u);
    }
}

} // namespace

// A rim pixel's coverage is first how far its centre lies inside the rim, clamped to
// 0 … 1; then the rim pixels are scaled together so the disc covers exactly its area.
// The first guess alone overstates a small disc's rim, and a tiny particle would flicker
// as it drifts between pixels. The whole disc counts, also beyond the layer's edge, so a
// cut disc keeps its brightness.
void paintDisc(QImage &layer, double x, double y, double radius, const Rgb &colour, double opacity)
{
    if (!(radius > 0) || !(opacity > 0))
        return;
    const int bx0 = int(std::floor(x - radius - 0.5));
    const int bx1 = int(std::ceil(x + radius + 0.5));
    const int by0 = int(std::floor(y - radius - 0.5));
    const int by1 = int(std::ceil(y + radius + 0.5));
    const int x0 = std::max(0, bx0);
    const int x1 = std::min(layer.width(), bx1);
    const int y0 = std::max(0, by0);
    const int y1 = std::min(layer.height(), by1);
    if (x0 >= x1 || y0 >= y1)
        return;

    // Reused between discs: every disc is drawn on the main thread.
    static std::vector<float> coverage;
    const int across = bx1 - bx0;
    coverage.resize(size_t(across) * size_t(by1 - by0));
    float *const cover = coverage.data();
    // Pixel centres relative to the disc's centre, in floats: a few hundred pixels at
    // most, far inside their precision.
    const float left = float(bx0 + 0.5 - x);
    const float top = float(by0 + 0.5 - y);
    const float r = float(radius);
    // Marks a pixel wholly inside, apart from rim pixels whose share is 1.
    constexpr float wholePixel = 2;
    float inside = 0;
    float rim = 0;
    for (int j = 0; j < by1 - by0; ++j) {
        const float dy = top + float(j);
        const float dy2 = dy * dy;
        for (int i = 0; i < across; ++i) {
            const float dx = left + float(i);
            const float distance = std::sqrt(dx * dx + dy2);
            // Whole when the pixel's farthest corner is inside; the rest is rim.
            const bool whole = distance + 0.70711f <= r;
            const float c = std::clamp(r + 0.5f - distance, 0.0f, 1.0f);
            inside += whole ? 1 : 0;
            rim += whole ? 0 : c;
            cover[j * across + i] = whole ? wholePixel : c;
        }
    }
    if (!(rim > 0) && !(inside > 0))
        return;
    const float area = float(std::numbers::pi * radius * radius);
    const float rimScale = rim > 0 ? std::max(0.0f, area - inside) / rim : 1;

    // The particle's colour at its opacity, premultiplied. Blending at coverage 0 leaves
    // a pixel as it was, so every pixel of the box is blended, without branches.
    const float a = float(std::min(opacity, 1.0));
    const auto channel = [&](double value) { return quint32(float(value) * a * 255 + 0.5f); };
    const quint32 source =
        channel(1) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
    quint32 *const pixels = reinterpret_cast<quint32 *>(layer.bits());
    const qsizetype stride = layer.bytesPerLine() / 4;
    for (int py = y0; py < y1; ++py) {
        quint32 *row = pixels + py * stride;
        const float *line = cover + (py - by0) * across - bx0;
        for (int px = x0; px < x1; ++px) {
            const float c = line[px] == wholePixel ? 1 : std::min(1.0f, line[px] * rimScale);
            const quint32 s = byteMul(source, quint32(c * 255 + 0.5f));
            row[px] = s + byteMul(row[px], 255 - (s >> 24));
        }
    }
}

void render(QImage &layer, QPointF origin, double scale, const BreathSphere::Sample &sample,
            const std::vector<BreathSphere::Disc> &discs, QSizeF size, BreathSkin skin)
{
    const double cx = origin.x() + size.width() / 2 * scale;
    const double cy = origin.y() + size.height() / 2 * scale;
    paintGlow(layer, cx, cy, BreathSphere::glowRadius(sample.fill) * scale, 4 * scale,
              skin.accent(), BreathSphere::glowOpacity(sample.fill));
    for (const BreathSphere::Disc &disc : discs)
        paintDisc(layer, origin.x() + disc.x * scale, origin.y() + disc.y * scale,
                  disc.diameter / 2 * scale, disc.colour, disc.opacity);
}

double uprightScale(const QPainter &painter)
{
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    const bool upright = device.type() <= QTransform::TxScale && scale > 0 &&
                         qFuzzyCompare(scale, device.m22()) &&
                         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    return upright ? scale : 0;
}

QPointF devicePoint(const QPainter &painter, QPointF point)
{
    return painter.deviceTransform().map(point);
}

void blitAt(QPainter &painter, const QImage &image, QPoint pixel)
{
    // A world transform that leaves a pure whole-pixel translation between image and
    // device, the case Qt blends without resampling.
    const QTransform device = painter.deviceTransform();
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(pixel.x(), pixel.y()) * device.inverted() *
                              painter.worldTransform());
    // One image pixel on one device pixel, whatever ratio the image itself carries.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), image, QRectF(image.rect()));
    painter.restore();
}

} // namespace sphereraster
