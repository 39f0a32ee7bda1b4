#include "app/sphere/CountRenderer.h"

#include "app/sphere/Canvas.h"
#include "app/sphere/HoldCount.h"
#include "app/sphere/PhaseWord.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>

using namespace spherecount;

namespace {

constexpr double inkOpacity = 0.85;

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

struct CountRenderer::Kept {
    std::array<Rendered, 3> renderings;
    quint64 uses = 0;
    // The count's font and its box's height, built again only when the application's font
    // changes: a frame makes no font, and frames ask for the box every time.
    QFont application;
    QFont font;
    double height = 0;
    // The device pixels a frame drawn straight into the painter's image may change.
    QRegion clip;

    const QFont &currentFont()
    {
        const QFont current = QGuiApplication::font();
        if (font.pixelSize() != fontPixels || current != application) {
            application = current;
            font = fontFrom(current);
            height = boxHeight(font);
        }
        return font;
    }

    QRectF bounds(QSizeF size)
    {
        currentFont();
        return box(size, height);
    }

    const Rendered &rendering(const QString &text, double scale, QRgb ink, QSizeF size)
    {
        ++uses;
        const QFont &current = currentFont();
        for (Rendered &rendered : renderings)
            if (rendered.text == text && rendered.scale == scale && rendered.ink == ink &&
                rendered.font == current) {
                rendered.used = uses;
                return rendered;
            }
        Rendered &oldest =
            *std::min_element(renderings.begin(), renderings.end(),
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
};

CountRenderer::CountRenderer()
    : kept_(std::make_unique<Kept>())
{
}

CountRenderer::~CountRenderer() = default;
CountRenderer::CountRenderer(CountRenderer &&) noexcept = default;
CountRenderer &CountRenderer::operator=(CountRenderer &&) noexcept = default;

QRectF CountRenderer::bounds(QSizeF size)
{
    return kept_->bounds(size);
}

void CountRenderer::draw(QPainter &painter, const QString &count, QSizeF size, BreathSkin skin,
                         const QColor &backdrop)
{
    if (count.isEmpty())
        return;
    const double upright = sphereraster::uprightScale(painter);
    const double scale = upright > 0 ? upright : 2;
    const Rendered &rendered = kept_->rendering(count, scale, inkFor(skin, backdrop), size);
    const QPointF topLeft = kept_->bounds(size).topLeft();
    if (upright > 0) {
        const QPoint pixel = pixelOf(sphereraster::devicePoint(painter, topLeft));
        if (const auto canvas = sphereraster::directCanvas(painter, kept_->clip))
            return blend(*canvas, pixel, rendered.image);
        return sphereraster::blitAt(painter, rendered.image, pixel);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(topLeft, QSizeF(rendered.image.size()) / scale), rendered.image);
    painter.restore();
}

void CountRenderer::drawOn(const sphereraster::Canvas &canvas, double scale, const QString &count,
                           QSizeF size, BreathSkin skin, const QColor &backdrop)
{
    if (count.isEmpty())
        return;
    const Rendered &rendered = kept_->rendering(count, scale, inkFor(skin, backdrop), size);
    blend(canvas, pixelOf(kept_->bounds(size).topLeft() * scale), rendered.image);
}
