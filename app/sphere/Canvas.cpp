#include "app/sphere/Canvas.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace sphereraster {

namespace {

// Blends `count` premultiplied pixels of `source` over `dest`. `inverse` holds each source
// pixel's 255 − alpha in all four bytes, so the blend runs byte by byte in 16-bit
// arithmetic, which compilers turn into vector code.
// Twice the width where the processor has it.
SPHERE_AVX2_CLONES void blendLine(quint32 *dest, const quint32 *source, const quint32 *inverse,
                                  int count)
{
    auto *d = reinterpret_cast<quint8 *>(dest);
    const auto *s = reinterpret_cast<const quint8 *>(source);
    const auto *k = reinterpret_cast<const quint8 *>(inverse);
    for (int i = 0; i < 4 * count; ++i) {
        // d × k / 255, rounded: never above 255 − the source's alpha, so the sum fits.
        const quint16 t = quint16(d[i] * k[i] + 128);
        d[i] = quint8(s[i] + quint16((t + (t >> 8)) >> 8));
    }
}

// One byte of `source` over `dest`, as blendLine works it out.
quint32 blendByte(quint32 dest, quint32 source, quint32 left)
{
    const quint32 t = dest * left + 128;
    return source + ((t + (t >> 8)) >> 8);
}

// Pixels `from` to `to` of a glow line whose squared distance from the centre is dy2 below
// and `toIndex` steps per squared pixel: each its entry of `table` and, where `lefts` is
// given, its 255 − alpha. A function of its own, whose pointers the compiler knows apart,
// so the lookups stay vector code.
[[gnu::always_inline]] inline void glowSpan(quint32 *__restrict glow, quint32 *__restrict left,
                                            const quint32 *__restrict table,
                                            const quint32 *__restrict lefts, int from, int to,
                                            double cx, double dy2, double toIndex, int steps)
{
    for (int x = from; x < to; ++x) {
        const double dx = x + 0.5 - cx;
        const size_t k = size_t(std::min(int((dx * dx + dy2) * toIndex), steps));
        glow[x] = table[k];
        if (lefts)
            left[x] = lefts[k];
    }
}

// The radial gradient of accent at `opacity` (radius `inner` and less) fading to
// transparent at `radius`, interpolated premultiplied as QRadialGradient does, blended
// over the canvas. With an opaque `backdrop` every clip pixel is written instead: the
// backdrop with the glow over it, the same pixels as filling first and blending after,
// without reading the canvas.
SPHERE_AVX2_CLONES void paintGlow(Scratch &scratch, const Canvas &canvas, double cx, double cy,
                                  double radius, double inner, const Rgb &accent, double opacity,
                                  std::optional<quint32> backdrop)
{
    // Looked up by squared distance: no square root per pixel. 4096 steps keep every
    // entry within one level of the exact value, away from the flat centre.
    constexpr int steps = 4096;
    const double outer2 = radius * radius;
    // Each entry with its 255 − alpha in all four bytes beside it, for the blend.
    std::array<quint32, steps + 1> table{};
    std::array<quint32, steps + 1> lefts{};
    // Each step's distance in units of the first: the same every frame.
    static const auto roots = [] {
        std::array<double, steps> result{};
        for (int k = 0; k < steps; ++k)
            result[size_t(k)] = std::sqrt(k + 0.5);
        return result;
    }();
    const double unit = std::sqrt(outer2 / steps);
    const double perSpan = 1 / (radius - inner);
    const double a255 = std::clamp(opacity, 0.0, 1.0) * 255;
    // In loops of plain arithmetic, converted through int (a conversion to unsigned has no
    // vector instruction), which the compiler turns into vector code.
    const double red = accent.r, green = accent.g, blue = accent.b;
    for (int k = 0; k < steps; ++k) {
        const double r = roots[size_t(k)] * unit;
        const double t = std::clamp((r - inner) * perSpan, 0.0, 1.0);
        const double a = a255 * (1 - t);
        const quint32 alpha = quint32(int(a + 0.5));
        table[size_t(k)] = alpha << 24 | quint32(int(red * a + 0.5)) << 16 |
                           quint32(int(green * a + 0.5)) << 8 | quint32(int(blue * a + 0.5));
        const quint32 left = 255 - alpha;
        lefts[size_t(k)] = left | left << 8 | left << 16 | left << 24;
    }
    if (backdrop) {
        const quint32 under = *backdrop;
        for (int k = 0; k < steps; ++k) {
            const quint32 glow = table[size_t(k)];
            const quint32 left = lefts[size_t(k)] & 0xff;
            table[size_t(k)] = blendByte(under >> 24, glow >> 24, left) << 24 |
                               blendByte(under >> 16 & 0xff, glow >> 16 & 0xff, left) << 16 |
                               blendByte(under >> 8 & 0xff, glow >> 8 & 0xff, left) << 8 |
                               blendByte(under & 0xff, glow & 0xff, left);
        }
    }
    lefts[steps] = 0xffffffffu;
    table[steps] = backdrop.value_or(0);
    const double toIndex = steps / outer2;
    // When the centre lies on a pixel edge or a pixel centre the glow is mirrored across
    // it: the right half of a line repeats the left half, and the lines below the centre
    // repeat those above. Each distinct line is then worked out once, from its left half.
    const auto onGrid = [](double twice) { return std::abs(twice - std::round(twice)) < 1e-9; };
    const int mirrorX = onGrid(2 * cx) ? int(std::round(2 * cx)) - 1 : -1;
    const int mirrorY = onGrid(2 * cy) ? int(std::round(2 * cy)) - 1 : -1;
    const int first = int(std::floor(cx - radius));
    const int across = int(std::ceil(cx + radius)) - first;
    const int top = int(std::floor(cy - radius));
    const int down = int(std::ceil(cy + radius)) - top;
    if (across <= 0 || down <= 0) {
        for (const QRect &rect : canvas.clip)
            for (int y = rect.top(); backdrop && y <= rect.bottom(); ++y)
                std::fill_n(canvas.bits + y * canvas.stride + rect.left(), rect.width(), *backdrop);
        return;
    }
    // Each line of the glow's box as worked out this frame, with each pixel's 255 − alpha
    // in all four bytes beside it.
    std::vector<quint32> &lines = scratch.glowLines;
    std::vector<quint32> &inverses = scratch.glowInverses;
    std::vector<quint64> &madeIn = scratch.glowMadeIn;
    const quint64 frame = ++scratch.glowFrame;
    lines.resize(size_t(across) * size_t(down));
    inverses.resize(lines.size());
    madeIn.resize(size_t(down));
    const auto lineAt = [&](int y) {
        const int twin = mirrorY - y;
        const int key = (mirrorY >= 0 && twin >= top && twin < y ? twin : y) - top;
        quint32 *const glow = lines.data() + size_t(key) * size_t(across) - first;
        quint32 *const left = inverses.data() + size_t(key) * size_t(across) - first;
        if (madeIn[size_t(key)] != frame) {
            madeIn[size_t(key)] = frame;
            const double dy = key + top + 0.5 - cy;
            const double dy2 = dy * dy;
            // Only the pixels the glow reaches, from its left half.
            const double half = dy2 < outer2 ? std::sqrt(outer2 - dy2) : 0;
            const int from = std::max(int(std::floor(cx - half)), first);
            const int end = std::clamp(int(std::ceil(cx + half)), from, first + across);
            const int split = mirrorX >= 0 ? std::clamp(mirrorX / 2 + 1, from, end) : end;
            const quint32 *const inverse = backdrop ? nullptr : lefts.data();
            glowSpan(glow, left, table.data(), inverse, from, split, cx, dy2, toIndex, steps);
            const int copied = std::min(end, mirrorX - from + 1);
            for (int x = split; x < copied; ++x) {
                glow[x] = glow[mirrorX - x];
                if (!backdrop)
                    left[x] = left[mirrorX - x];
            }
            glowSpan(glow, left, table.data(), inverse, std::max(split, copied), end, cx, dy2,
                     toIndex, steps);
        }
        return std::pair{glow, left};
    };
    for (const QRect &rect : canvas.clip) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            quint32 *const row = canvas.bits + y * canvas.stride;
            const double dy = y + 0.5 - cy;
            const double dy2 = dy * dy;
            const bool glows = y >= top && y < top + down && dy2 < outer2;
            const double half = glows ? std::sqrt(outer2 - dy2) : 0;
            const int from = glows ? std::max(int(std::floor(cx - half)), rect.left()) : 0;
            const int to = glows ? std::min(int(std::ceil(cx + half)), rect.right() + 1) : 0;
            if (from >= to) {
                if (backdrop)
                    std::fill(row + rect.left(), row + rect.right() + 1, *backdrop);
                continue;
            }
            const auto [glow, left] = lineAt(y);
            if (!backdrop) {
                blendLine(row + from, glow + from, left + from, to - from);
                continue;
            }
            std::fill(row + rect.left(), row + from, *backdrop);
            std::copy(glow + from, glow + to, row + from);
            std::fill(row + to, row + rect.right() + 1, *backdrop);
        }
    }
}

} // namespace

Canvas canvasOf(QImage &image, QRect &whole)
{
    whole = image.rect();
    return {reinterpret_cast<quint32 *>(image.bits()), image.bytesPerLine() / 4, {&whole, 1}};
}

// A rim pixel's coverage is first how far its centre lies inside the rim, clamped to
// 0 … 1; then the rim pixels are scaled together so the disc covers exactly its area.
// The first guess alone overstates a small disc's rim, and a tiny particle would flicker
// as it drifts between pixels. The whole disc counts, also beyond the canvas's clip, so
// a cut disc keeps its brightness.
SPHERE_AVX2_CLONES void paintDisc(Scratch &scratch, const Canvas &canvas, double x, double y,
                                  double radius, const Rgb &colour, double opacity)
{
    if (!(radius > 0) || !(opacity > 0))
        return;
    const int bx0 = int(std::floor(x - radius - 0.5));
    const int bx1 = int(std::ceil(x + radius + 0.5));
    const int by0 = int(std::floor(y - radius - 0.5));
    const int by1 = int(std::ceil(y + radius + 0.5));
    // The clip rectangles the box meets, worked out inline: QRect's own tests are calls.
    // They lie sorted from the top: only those from the first that reaches the box's top
    // line to the last that starts above its bottom can.
    const auto meets = [&](const QRect &rect) {
        return rect.left() < bx1 && rect.right() >= bx0 && rect.top() < by1 && rect.bottom() >= by0;
    };
    const auto firstRect =
        std::partition_point(canvas.clip.begin(), canvas.clip.end(),
                             [&](const QRect &rect) { return rect.bottom() < by0; });
    const auto endRect = std::partition_point(firstRect, canvas.clip.end(),
                                              [&](const QRect &rect) { return rect.top() < by1; });
    const std::span<const QRect> clip(firstRect, endRect);
    if (std::none_of(clip.begin(), clip.end(), meets))
        return;

    // Every pixel of the box: its coverage, or above one where the disc covers it wholly
    // (its farthest corner inside), which the rim's scaling leaves as it is. A row is
    // padded to whole groups of eight and worked out a group at a time, with the rim's
    // sum kept per lane, so the compiler turns each group into vector code. Padding lies
    // beyond the disc's reach.
    constexpr int lanes = 8;
    const int across = bx1 - bx0;
    const int padded = (across + lanes - 1) / lanes * lanes;
    const int lines = by1 - by0;
    std::vector<float> &coverage = scratch.coverage;
    if (coverage.size() < size_t(padded) * size_t(lines))
        coverage.resize(size_t(padded) * size_t(lines));
    float *const cover = coverage.data();
    // Pixel centres relative to the disc's centre, in floats: a few hundred pixels at
    // most, far inside their precision.
    const float left = float(bx0 + 0.5 - x);
    const float top = float(by0 + 0.5 - y);
    const float r = float(radius);
    const float outer = r + 0.5f;
    const float inner = r - 0.70711f;
    const float inner2 = inner > 0 ? inner * inner : -1.0f;
    // Each column's squared distance, worked out once for all the lines.
    std::vector<float> &columns = scratch.columns;
    if (columns.size() < size_t(padded))
        columns.resize(size_t(padded));
    float *const across2 = columns.data();
    for (int i = 0; i < padded; ++i) {
        const float dx = left + float(i);
        across2[i] = dx * dx;
    }
    std::array<float, lanes> rims{};
    std::array<int, lanes> wholes{};
    for (int j = 0; j < lines; ++j) {
        const float dy = top + float(j);
        const float dy2 = dy * dy;
        float *const line = cover + j * padded;
        for (int group = 0; group < padded; group += lanes) {
            for (int k = 0; k < lanes; ++k) {
                const float d2 = across2[group + k] + dy2;
                const bool whole = d2 <= inner2;
                const float c = std::clamp(outer - std::sqrt(d2), 0.0f, 1.0f);
                line[group + k] = whole ? 2.0f : c;
                rims[size_t(k)] += whole ? 0.0f : c;
                wholes[size_t(k)] += whole ? 1 : 0;
            }
        }
    }
    float rim = 0;
    int inside = 0;
    for (int k = 0; k < lanes; ++k) {
        rim += rims[size_t(k)];
        inside += wholes[size_t(k)];
    }
    if (!(rim > 0) && inside == 0)
        return;
    const float area = float(std::numbers::pi * radius * radius);
    const float rimScale = rim > 0 ? std::max(0.0f, area - float(inside)) / rim : 1;

    // The particle's colour at its opacity, premultiplied.
    const float a = float(std::min(opacity, 1.0));
    const auto channel = [&](double value) { return quint32(float(value) * a * 255 + 0.5f); };
    const quint32 source =
        channel(1) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
    // Rim coverage to 0 … 255 in one step.
    const float toLevel = rimScale * 255;
    // Pixels outside the disc come to level 0, which leaves them as they are.
    const auto blend = [&](quint32 &pixel, float c) {
        // Through int: a float's conversion to unsigned has no vector instruction.
        const int level = c > 1.5f ? 255 : int(std::min(255.0f, c * toLevel) + 0.5f);
        const quint32 s = byteMul(source, quint32(level));
        pixel = s + byteMul(pixel, 255 - (s >> 24));
    };
    for (const QRect &rect : clip) {
        if (!meets(rect))
            continue;
        const int from = std::max(rect.left(), bx0) - bx0;
        const int to = std::min(rect.right() + 1, bx1) - bx0;
        // Where the rectangle holds the padded row too, the row is blended in whole groups
        // of eight, which the compiler turns into vector code: the padding, at level 0,
        // stays as it was.
        const bool whole = from == 0 && bx0 + padded <= rect.right() + 1;
        for (int py = std::max(rect.top(), by0); py <= std::min(rect.bottom(), by1 - 1); ++py) {
            quint32 *__restrict const row = canvas.bits + py * canvas.stride + bx0;
            const float *__restrict const line = cover + (py - by0) * padded;
            if (whole) {
                for (int group = 0; group < padded; group += lanes)
                    for (int k = 0; k < lanes; ++k)
                        blend(row[group + k], line[group + k]);
                continue;
            }
            for (int i = from; i < to; ++i)
                blend(row[i], line[i]);
        }
    }
}

void paintDisc(Scratch &scratch, QImage &layer, double x, double y, double radius,
               const Rgb &colour, double opacity)
{
    QRect whole;
    paintDisc(scratch, canvasOf(layer, whole), x, y, radius, colour, opacity);
}

void render(Scratch &scratch, const Canvas &canvas, QPointF origin, double scale,
            const BreathSphere::Sample &sample, std::span<const BreathSphere::Disc> discs,
            QSizeF size, BreathSkin skin)
{
    renderOver(scratch, canvas, std::nullopt, origin, scale, sample, discs, size, skin);
}

void renderOver(Scratch &scratch, const Canvas &canvas, std::optional<quint32> backdrop,
                QPointF origin, double scale, const BreathSphere::Sample &sample,
                std::span<const BreathSphere::Disc> discs, QSizeF size, BreathSkin skin)
{
    const double cx = origin.x() + size.width() / 2 * scale;
    const double cy = origin.y() + size.height() / 2 * scale;
    paintGlow(scratch, canvas, cx, cy, BreathSphere::glowRadius(sample.fill) * scale, 4 * scale,
              skin.accent(), BreathSphere::glowOpacity(sample.fill), backdrop);
    for (const BreathSphere::Disc &disc : discs)
        paintDisc(scratch, canvas, origin.x() + disc.x * scale, origin.y() + disc.y * scale,
                  disc.diameter / 2 * scale, disc.colour, disc.opacity);
}

void render(Scratch &scratch, QImage &layer, QPointF origin, double scale,
            const BreathSphere::Sample &sample, std::span<const BreathSphere::Disc> discs,
            QSizeF size, BreathSkin skin)
{
    layer.fill(Qt::transparent);
    QRect whole;
    render(scratch, canvasOf(layer, whole), origin, scale, sample, discs, size, skin);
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

QImage *directImage(QPainter &painter, QRegion &clip)
{
    QPaintEngine *const engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping() ||
        painter.opacity() < 1 || !(uprightScale(painter) > 0))
        return nullptr;
    QPaintDevice *const device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *const image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied &&
        image->format() != QImage::Format_RGB32)
        return nullptr;
    // A widget's paint event may change its update region only; elsewhere the system
    // clip is empty and the whole image is open.
    const QRegion system = engine->systemClip();
    clip = system.isEmpty() ? QRegion(image->rect()) : system.intersected(image->rect());
    return image;
}

std::optional<Canvas> directCanvas(QPainter &painter, QRegion &clip)
{
    QImage *const image = directImage(painter, clip);
    if (!image)
        return std::nullopt;
    // The painter's engine has the image to itself: no detaching copy may be made.
    return Canvas{reinterpret_cast<quint32 *>(const_cast<uchar *>(image->constBits())),
                  image->bytesPerLine() / 4,
                  {clip.begin(), clip.end()}};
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
