#include "app/BreathViewSphere.h"
#include "app/BreathViewSphereWord.h"
#include "platform/FrameClock.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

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

BreathSphereView::BreathSphereView(QWidget *parent)
    : QWidget(parent)
    , clock_(new platform::FrameClock(this, [this] { update(); }))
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
    sphereword::draw(painter, sphere_.word, sample.fill, size, sphere_.skin,
                     palette().color(QPalette::Window));
}
