#include "app/BreathViewSphere.h"
#include "app/BreathViewSphereWord.h"
#include "platform/FrameClock.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <QPainter>

BreathSphereView::BreathSphereView(QWidget *parent)
    : QWidget(parent)
    , clock_(new platform::FrameClock(this, [this] { update(); }))
{
    const int side = int(BreathSphere::side) + 2 * overhang;
    setFixedSize(side, side);
    // Only pixels: the margin may lie over neighbours, which keep their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void BreathSphereView::setSphere(const BreathSphere &sphere)
{
    sphere_ = sphere;
    update();
}

void BreathSphereView::paintEvent(QPaintEvent *)
{
    const double now = platform::mainQueue().now();
    const BreathSphere::Sample sample = sphere_.sample(now);
    QPainter painter(this);
    const QSizeF size(width(), height());
    BreathSphere::draw(painter, sample, BreathSphere::clockAt(now), size, sphere_.skin);
    sphereword::draw(painter, sphere_.word, sample.fill, size, sphere_.skin);
}
