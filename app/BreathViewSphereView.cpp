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

// Whether `widget` or anything inside it other than `view` (and the ancestors of `view`,
// which are looked into) shows pixels within `area`, in the coordinates of `window`.
bool coversArea(const QWidget *widget, const QWidget *view, const QWidget *window, QRect area)
{
    if (widget == view || !widget->isVisible())
        return false;
    const bool ancestor = widget->isAncestorOf(view);
    if (!ancestor)
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).intersects(area);
    // A container of the view that paints nothing of its own.
    if (widget->autoFillBackground() || widget->testAttribute(Qt::WA_StyledBackground))
        return true;
    for (const QObject *child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget *>(child)->isWindow() &&
            coversArea(static_cast<const QWidget *>(child), view, window, area))
            return true;
    return false;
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
    dirtyRadius_ = 0; // the word's box may have changed: the next tick builds the area anew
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
    // they are. One point more covers antialiasing and the rounding to whole points;
    // the radius is rounded up to a whole point, so most frames ask for the same bands
    // as the one before and the region is not built again.
    const double radius = std::ceil(std::max(frameReach_, paintedReach_) + 1);
    if (radius != dirtyRadius_) {
        dirtyRadius_ = radius;
        const QPointF centre(width() / 2.0, height() / 2.0);
        constexpr int bands = 6; // each side of the centre
        QRegion dirty(wordBounds_.toAlignedRect());
        for (int band = 0; band < bands; ++band) {
            const double near = radius * band / bands;
            const double far = radius * (band + 1) / bands;
            const double half = std::sqrt(radius * radius - near * near);
            for (const double sign : {-1.0, 1.0}) {
                const double top = centre.y() + (sign < 0 ? -far : near);
                dirty += QRectF(centre.x() - half, top, 2 * half, far - near).toAlignedRect();
            }
        }
        dirty_ = std::move(dirty);
    }
    // Qt fills an opaque view's update region with nothing: it paints the window's colour
    // itself, in the same pass as the glow.
    const bool plain = backdropIsPlain();
    if (plain != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, plain);
    update(dirty_);
}

bool BreathSphereView::backdropIsPlain() const
{
    const QWidget *const top = window();
    if (top == this || top->testAttribute(Qt::WA_TranslucentBackground) ||
        top->testAttribute(Qt::WA_NoSystemBackground) ||
        top->testAttribute(Qt::WA_StyledBackground) ||
        (top->autoFillBackground() && top->backgroundRole() != QPalette::Window))
        return false;
    const QBrush &background = top->palette().brush(QPalette::Window);
    if (background.style() != Qt::SolidPattern || !background.isOpaque())
        return false;
    // The window's own children: it paints only its background, and no neighbour may lie
    // under the view's margin.
    const QRect area(mapTo(top, QPoint(0, 0)), size());
    for (const QObject *child : top->children())
        if (child->isWidgetType() && !static_cast<const QWidget *>(child)->isWindow() &&
            coversArea(static_cast<const QWidget *>(child), this, top, area))
            return false;
    return true;
}

void BreathSphereView::paintEvent(QPaintEvent *)
{
    if (!prepared_)
        prepare(queue_.now());
    prepared_ = false;
    paintedReach_ = frameReach_;
    QPainter painter(this);
    const QSizeF surface(size());
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        BreathSphere::drawOver(painter, window()->palette().color(QPalette::Window).rgb(), sample_,
                               discs_, surface, sphere_.skin);
    else
        BreathSphere::draw(painter, sample_, discs_, surface, sphere_.skin);
    sphereword::draw(painter, sphere_.word, sample_.fill, surface, sphere_.skin,
                     palette().color(QPalette::Window));
}
