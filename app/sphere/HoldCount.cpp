#include "app/sphere/HoldCount.h"

#include "app/sphere/Canvas.h"
#include "app/sphere/PhaseWord.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace spherecount {

namespace {

constexpr int fontPixels = 13;
// Below the word's line (18 points high about the centre), with a little air.
constexpr double gapBelowCentre = 14;
constexpr double boxWidth = 40;
constexpr double inkOpacity = 0.85;

QFont font()
{
    static QFont application;
    static QFont built;
    const QFont current = QGuiApplication::font();
    if (built.pixelSize() != fontPixels || current != application) {
        application = current;
        built = current;
        built.setPixelSize(fontPixels);
        built.setWeight(QFont::Normal);
    }
    return built;
}

QRgb inkFor(BreathSkin skin, const QColor &backdrop)
{
    const bool light = sphereword::luminance(backdrop) > 0.5;
    const Rgb ink = light ? sphereword::shadeColor(skin) : Rgb{1, 1, 1};
    return qRgba(int(std::lround(ink.r * 255)), int(std::lround(ink.g * 255)),
                 int(std::lround(ink.b * 255)), int(std::lround(inkOpacity * 255)));
}

// A count as last drawn: it changes once a second, so the picture of each is kept, keyed
// by its text, scale, font and ink.
struct Rendered {
    QString text;
    double scale = 0;
    QFont font;
    QRgb ink = 0;
    quint64 used = 0;
    QImage image; // premultiplied, the box at the scale
};

Rendered &rendering(const QString &text, double scale, QRgb ink, QSizeF size)
{
    static std::array<Rendered, 3> kept;
    static quint64 uses = 0;
    ++uses;
    const QFont current = font();
    for (Rendered &rendered : kept)
        if (rendered.text == text && rendered.scale == scale && rendered.ink == ink &&
            rendered.font == current) {
            rendered.used = uses;
            return rendered;
        }
    Rendered &oldest =
        *std::min_element(kept.begin(), kept.end(),
                          [](const Rendered &a, const Rendered &b) { return a.used < b.used; });
    oldest = {text, scale, current, ink, uses, {}};
    const QSizeF box = bounds(size).size();
    oldest.image =
        QImage(QSize(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    oldest.image.fill(Qt::transparent);
    QPainter painter(&oldest.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.setFont(current);
    painter.setPen(QColor::fromRgba(ink));
    painter.drawText(QRectF(QPointF(0, 0), box), Qt::AlignCenter, text);
    return oldest;
}

void blend(const sphereraster::Canvas &canvas, QPoint at, const QImage &image)
{
    const QRect box(at, image.size());
    for (const QRect &rect : canvas.clip) {
        const QRect part = rect.intersected(box);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto *in = reinterpret_cast<const quint32 *>(image.constScanLine(y - at.y()));
            quint32 *const row = canvas.bits + y * canvas.stride;
            for (int x = part.left(); x <= part.right(); ++x) {
                const quint32 pixel = in[x - at.x()];
                row[x] = pixel + sphereraster::byteMul(row[x], 255 - (pixel >> 24));
            }
        }
    }
}

QPoint pixelOf(QPointF point)
{
    return {int(std::lround(point.x())), int(std::lround(point.y()))};
}

} // namespace

int secondsLeft(double now, double ends)
{
    const double left = ends - now;
    return left > 0 ? int(std::ceil(left)) : 0;
}

QString text(double now, double ends)
{
    const int left = secondsLeft(now, ends);
    return left > 0 ? QString::number(left) : QString();
}

QRectF bounds(QSizeF size)
{
    // Measured once per font: frames ask for the box every time.
    static QFont measured;
    static double height = 0;
    const QFont current = font();
    if (height == 0 || current != measured) {
        measured = current;
        height = std::ceil(QFontMetricsF(current).height()) + 2;
    }
    return {size.width() / 2 - boxWidth / 2, size.height() / 2 + gapBelowCentre, boxWidth, height};
}

void draw(QPainter &painter, const QString &count, QSizeF size, BreathSkin skin,
          const QColor &backdrop)
{
    if (count.isEmpty())
        return;
    const double upright = sphereraster::uprightScale(painter);
    const double scale = upright > 0 ? upright : 2;
    const Rendered &rendered = rendering(count, scale, inkFor(skin, backdrop), size);
    const QPointF topLeft = bounds(size).topLeft();
    if (upright > 0) {
        const QPoint pixel = pixelOf(sphereraster::devicePoint(painter, topLeft));
        static QRegion clip;
        if (const auto canvas = sphereraster::directCanvas(painter, clip))
            return blend(*canvas, pixel, rendered.image);
        return sphereraster::blitAt(painter, rendered.image, pixel);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(topLeft, QSizeF(rendered.image.size()) / scale), rendered.image);
    painter.restore();
}

void drawOn(const sphereraster::Canvas &canvas, double scale, const QString &count, QSizeF size,
            BreathSkin skin, const QColor &backdrop)
{
    if (count.isEmpty())
        return;
    const Rendered &rendered = rendering(count, scale, inkFor(skin, backdrop), size);
    blend(canvas, pixelOf(bounds(size).topLeft() * scale), rendered.image);
}

} // namespace spherecount
