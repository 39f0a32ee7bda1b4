#include "app/BreathViewMark.h"

#include "app/BreathViewSphereRaster.h"
#include "platform/FrameClock.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

BreathMark::BreathMark(BreathSkin skin, double side, QWidget *parent)
    : QWidget(parent)
    , skin_(skin)
    , side_(side)
    , clock_(new platform::FrameClock(this, [this] { update(); }))
{
    const int pixels = int(std::ceil(side));
    setFixedSize(pixels, pixels);
}

void BreathMark::setSkin(BreathSkin skin)
{
    skin_ = skin;
    update();
}

BreathSphere BreathMark::sphereAt(double now, BreathSkin skin)
{
    // Seconds 0 to 4 of every ten on the absolute clock are the inhale, 4 to 10 the exhale.
    double c = std::fmod(BreathSphere::clockAt(now), 10.0);
    if (c < 0)
        c += 10;
    const bool inhaling = c < 4;
    return {skin, inhaling ? now - c : now - (c - 4), inhaling ? 4.0 : 6.0, inhaling, {}};
}

QImage BreathMark::frame(double now, BreathSkin skin, double side, double pixelRatio)
{
    const int pixels = int(std::ceil(side * pixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const BreathSphere sphere = sphereAt(now, skin);
    const double scale = side / BreathSphere::side;
    painter.translate(side / 2, side / 2);
    painter.scale(scale, scale);
    painter.translate(-BreathSphere::side / 2, -BreathSphere::side / 2);
    BreathSphere::draw(painter, sphere.sample(now), BreathSphere::clockAt(now),
                       QSizeF(BreathSphere::side, BreathSphere::side), skin);
    painter.end();
    cutToCircle(image);
    return image;
}

void BreathMark::cutToCircle(QImage &image)
{
    // A clip path would cut a jagged edge. Erasing the square around the circle with an
    // antialiased fill keeps the edge soft (composition only touches what is filled, so
    // the fill is the outside, not the disc).
    const QRectF square(QPointF(0, 0), image.deviceIndependentSize());
    QPainterPath outside;
    outside.addRect(square);
    outside.addEllipse(square);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outside, Qt::black);
}

void BreathMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double now = platform::mainQueue().now();
    // Drawn at the pixel scale of what is painted on (a screen at any ratio, or an image
    // of one), never at an assumed ratio: the frame must fill the widget's square.
    const double scale = sphereraster::uprightScale(painter);
    if (scale > 0) {
        const QPointF at = sphereraster::devicePoint(painter, QPointF(0, 0));
        sphereraster::blitAt(painter, frame(now, skin_, side_, scale),
                             QPoint(int(std::lround(at.x())), int(std::lround(at.y()))));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, side_, side_), frame(now, skin_, side_, 2));
    }
}
