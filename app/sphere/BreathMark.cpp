#include "app/sphere/BreathMark.h"

#include "app/sphere/Canvas.h"
#include "app/sphere/PhaseSphere.h"
#include "platform/MainQueue.h"
#include "platform/qt/FrameClock.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

BreathMark::BreathMark(const platform::MainQueue &queue, BreathSkin skin, double side,
                       QWidget *parent)
    : QWidget(parent)
    , queue_(queue)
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

void BreathMark::setStill(bool still)
{
    if (still == isStill())
        return;
    if (still) {
        delete clock_;
        clock_ = nullptr;
    } else {
        clock_ = new platform::FrameClock(this, [this] { update(); });
    }
    update();
}

void BreathMark::setRhythm(const RhythmTimes &times)
{
    rhythm_ = times;
    update();
}

BreathSphere BreathMark::sphereAt(double now, BreathSkin skin, const RhythmTimes &times)
{
    // Every cycle of the absolute clock runs the phases in order from its start: with the
    // default rhythm, seconds 0 to 4 of every ten are the inhale, 4 to 10 the exhale.
    using Step = BreathStep;
    const double cycle = times.cycle();
    double c = std::fmod(BreathSphere::clockAt(now), cycle);
    if (c < 0)
        c += cycle;
    const std::pair<Step, double> phases[] = {{Step::inhale, times.inhale},
                                              {Step::holdFull, times.holdFull},
                                              {Step::exhale, times.exhale},
                                              {Step::holdEmpty, times.holdEmpty}};
    double began = 0;
    for (const auto &[step, seconds] : phases) {
        if (c < began + seconds || step == Step::holdEmpty)
            return phaseSphere(skin, step, now - (c - began), seconds, {});
        began += seconds;
    }
    return phaseSphere(skin, Step::inhale, now - c, times.inhale, {});
}

QImage BreathMark::frame(SphereRenderer &renderer, double now, BreathSkin skin, double side,
                         double pixelRatio, const RhythmTimes &times)
{
    const int pixels = int(std::ceil(side * pixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const BreathSphere sphere = sphereAt(now, skin, times);
    const double scale = side / BreathSphere::side;
    painter.translate(side / 2, side / 2);
    painter.scale(scale, scale);
    painter.translate(-BreathSphere::side / 2, -BreathSphere::side / 2);
    renderer.draw(painter, sphere.sample(now), BreathSphere::clockAt(now),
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
    // Still: the moment the cloud is full, the exhale about to begin.
    const double now = isStill() ? BreathSphere::clockEpoch + rhythm_.inhale + rhythm_.holdFull
                                 : queue_.steadyNow();
    // Drawn at the pixel scale of what is painted on (a screen at any ratio, or an image
    // of one), never at an assumed ratio: the frame must fill the widget's square.
    const double scale = sphereraster::uprightScale(painter);
    if (scale > 0) {
        const QPointF at = sphereraster::devicePoint(painter, QPointF(0, 0));
        sphereraster::blitAt(painter, frame(renderer_, now, skin_, side_, scale, rhythm_),
                             QPoint(int(std::lround(at.x())), int(std::lround(at.y()))));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, side_, side_),
                          frame(renderer_, now, skin_, side_, 2, rhythm_));
    }
}
