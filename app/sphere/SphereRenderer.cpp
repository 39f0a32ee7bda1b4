#include "app/sphere/SphereRenderer.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

std::span<const SphereRenderer::Disc> SphereRenderer::place(const Sample &sample, double clock,
                                                            QSizeF size, BreathSkin skin)
{
    BreathSphere::place(placement_, sample, clock, size, skin);
    return placement_.discs;
}

void SphereRenderer::drawReference(QPainter &painter, const Sample &sample, double clock,
                                   QSizeF size, BreathSkin skin)
{
    drawPlain(painter, sample, BreathSphere::discs(sample, clock, size, skin), size, skin);
}

void SphereRenderer::drawPlain(QPainter &painter, const Sample &sample, std::span<const Disc> discs,
                               QSizeF size, BreathSkin skin)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double radius = BreathSphere::glowRadius(sample.fill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRadialGradient glow(centre, radius, centre, 4);
    glow.setColorAt(0, skin.accent().color(BreathSphere::glowOpacity(sample.fill)));
    glow.setColorAt(1, Qt::transparent);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius, radius);
    for (const Disc &disc : discs) {
        painter.setBrush(disc.colour.color(disc.opacity));
        painter.drawEllipse(QPointF(disc.x, disc.y), disc.diameter / 2, disc.diameter / 2);
    }
    painter.restore();
}

void SphereRenderer::draw(QPainter &painter, const Sample &sample, double clock, QSizeF size,
                          BreathSkin skin)
{
    draw(painter, sample, place(sample, clock, size, skin), size, skin);
}

void SphereRenderer::draw(QPainter &painter, const Sample &sample, std::span<const Disc> discs,
                          QSizeF size, BreathSkin skin)
{
    const double scale = sphereraster::uprightScale(painter);
    // Beyond this a layer would cost more memory than the frame is worth.
    constexpr double largest = 4096;
    constexpr double reach = BreathSphere::reach;
    if (!(scale > 0) || 2 * reach * scale > largest) {
        drawPlain(painter, sample, discs, size, skin);
        return;
    }
    // Straight into the painter's image where it allows: no layer to clear and blend.
    if (const auto canvas = sphereraster::directCanvas(painter, clip_)) {
        sphereraster::render(scratch_, *canvas, sphereraster::devicePoint(painter, {0, 0}), scale,
                             sample, discs, size, skin);
        return;
    }
    // The layer covers all the sphere can reach, whatever the surface's size, and its
    // pixels sit exactly on the device's, so it is blended in without resampling and the
    // frame is as sharp as one painted directly.
    const QPointF corner(size.width() / 2 - reach, size.height() / 2 - reach);
    const QPointF topLeft = sphereraster::devicePoint(painter, corner);
    const QPoint pixel(int(std::floor(topLeft.x())), int(std::floor(topLeft.y())));
    const QPointF origin = topLeft - QPointF(pixel) - corner * scale;
    const int pixels = int(std::ceil(2 * reach * scale)) + 1;
    const QSize layerSize(pixels, pixels);
    if (layer_.size() != layerSize)
        layer_ = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
    sphereraster::render(scratch_, layer_, origin, scale, sample, discs, size, skin);
    sphereraster::blitAt(painter, layer_, pixel);
}

void SphereRenderer::drawOver(QPainter &painter, QRgb backdrop, const Sample &sample,
                              std::span<const Disc> discs, QSizeF size, BreathSkin skin)
{
    // In the painter's image, the glow is worked out over the backdrop: one write per
    // pixel where a fill and a blend would each pass over it.
    if (const auto canvas = sphereraster::directCanvas(painter, clip_)) {
        renderOver(*canvas, backdrop | 0xff000000u, sphereraster::devicePoint(painter, {0, 0}),
                   sphereraster::uprightScale(painter), sample, discs, size, skin);
        return;
    }
    painter.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgb(backdrop));
    draw(painter, sample, discs, size, skin);
}

void SphereRenderer::renderOver(const sphereraster::Canvas &canvas, std::optional<quint32> backdrop,
                                QPointF origin, double scale, const Sample &sample,
                                std::span<const Disc> discs, QSizeF size, BreathSkin skin)
{
    sphereraster::renderOver(scratch_, canvas, backdrop, origin, scale, sample, discs, size, skin);
}
