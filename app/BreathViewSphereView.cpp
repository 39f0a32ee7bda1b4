#include "app/BreathViewSphere.h"
#include "app/BreathViewSphereWord.h"
#include "platform/FrameClock.h"
#include "platform/MainQueue.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

// Assistive technology meets the sphere as a notification whose name is the phase word:
// screen readers speak a notification each time it is shown, wherever the focus is.
QAccessibleInterface *sphereAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("BreathSphereView") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
}

} // namespace

BreathSphereView::BreathSphereView(const platform::MainQueue &queue, QWidget *parent)
    : QWidget(parent)
    , queue_(queue)
    , clock_(new platform::FrameClock(this, [this] { tick(); }))
{
    const int side = int(BreathSphere::side) + 2 * overhang;
    setFixedSize(side, side);
    // Only pixels: the margin may lie over neighbours, which keep their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    [[maybe_unused]] static const bool accessible =
        (QAccessible::installFactory(&sphereAccessible), true);
}

void BreathSphereView::setSphere(const BreathSphere &sphere)
{
    wordBounds_ = sphereword::bounds(sphere.word, size());
    sphere_ = sphere;
    prepared_ = false;
    update();
}

void BreathSphereView::prepare(double now)
{
    sample_ = sphere_.sample(now);
    const QSizeF surface(size());
    BreathSphere::discsInto(discs_, sample_, BreathSphere::clockAt(now), surface, sphere_.skin);
    frameReach_ = BreathSphere::extent(sample_, discs_, surface);
    prepared_ = true;
}

void BreathSphereView::tick()
{
    prepare(queue_.now());
    // What the last frame drew and this one draws lie in one circle about the centre,
    // and the word in its box. The circle is covered by bands: its corners stay as
    // they are. One point more covers antialiasing and the rounding to whole points.
    const double radius = std::max(frameReach_, paintedReach_) + 1;
    const QPointF centre(width() / 2.0, height() / 2.0);
    constexpr int bands = 6; // each side of the centre
    dirty_ = QRegion(wordBounds_.toAlignedRect());
    for (int band = 0; band < bands; ++band) {
        const double near = radius * band / bands;
        const double far = radius * (band + 1) / bands;
        const double half = std::sqrt(radius * radius - near * near);
        for (const double sign : {-1.0, 1.0}) {
            const double top = centre.y() + (sign < 0 ? -far : near);
            dirty_ += QRectF(centre.x() - half, top, 2 * half, far - near).toAlignedRect();
        }
    }
    update(dirty_);
}

void BreathSphereView::paintEvent(QPaintEvent *)
{
    if (!prepared_)
        prepare(queue_.now());
    prepared_ = false;
    paintedReach_ = frameReach_;
    QPainter painter(this);
    const QSizeF surface(size());
    BreathSphere::draw(painter, sample_, discs_, surface, sphere_.skin);
    sphereword::draw(painter, sphere_.word, sample_.fill, surface, sphere_.skin,
                     palette().color(QPalette::Window));
}
