#include "app/sphere/BreathSphereView.h"

#include "app/sphere/Canvas.h"
#include "app/sphere/HoldCount.h"
#include "platform/MainQueue.h"
#include "platform/qt/FrameClock.h"
#include "platform/qt/HighContrast.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>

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

// Covers the circle of `radius` pixels about `centre` and the word's box `word` with bands
// of whole lines, one rectangle each, sorted from the top and not overlapping (as a
// canvas's clip and QRegion::setRects need), within `image`. Answers how many there are.
template <size_t N>
int bandsInto(std::array<QRect, N> &bands, QPointF centre, double radius, QRect word, QRect image)
{
    int top = int(std::floor(centre.y() - radius));
    int bottom = int(std::ceil(centre.y() + radius));
    if (word.isValid()) {
        top = std::min(top, word.top());
        bottom = std::max(bottom, word.bottom() + 1);
    }
    top = std::max(top, image.top());
    bottom = std::min(bottom, image.bottom() + 1);
    int count = 0;
    for (size_t band = 0; band < N && bottom > top; ++band) {
        const int from = top + int((bottom - top) * band / N);
        const int to = top + int((bottom - top) * (band + 1) / N);
        if (to <= from)
            continue;
        // The band's widest line is the one nearest the centre.
        const double near = std::max({0.0, from - centre.y(), centre.y() - to});
        const double half = near < radius ? std::sqrt(radius * radius - near * near) : 0;
        int left = int(std::floor(centre.x() - half));
        int right = int(std::ceil(centre.x() + half));
        if (word.isValid() && word.top() < to && word.bottom() >= from) {
            left = std::min(left, word.left());
            right = std::max(right, word.right() + 1);
        }
        const QRect rect = QRect(left, from, right - left, to - from).intersected(image);
        if (!rect.isEmpty())
            bands[size_t(count++)] = rect;
    }
    return count;
}

} // namespace

BreathSphereView::BreathSphereView(const platform::MainQueue &queue, QWidget *parent,
                                   platform::WindowPixelsMaker directPixels)
    : QWidget(parent)
    , queue_(queue)
    , clock_(new platform::FrameClock(this, [this] { tick(); }))
    , pixels_(directPixels ? directPixels(this) : nullptr)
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
    wordBounds_ = wordRenderer_.bounds(sphere.word, size());
    dirtyRadius_ = 0; // the word's box may have changed: the next tick builds the area anew
    sphere_ = sphere;
    prepared_ = false;
    directCurrent_ = false;
    update();
}

void BreathSphereView::setCountdown(std::optional<double> ends)
{
    if (ends == countdownEnds_)
        return;
    countdownEnds_ = ends;
    countBounds_ = ends ? countRenderer_.bounds(size()) : QRectF();
    dirtyRadius_ = 0;
    prepared_ = false;
    directCurrent_ = false;
    update();
}

QString BreathSphereView::countdownText() const
{
    return countdownEnds_ ? spherecount::text(queue_.steadyNow(), *countdownEnds_) : QString();
}

void BreathSphereView::prepare(double now)
{
    sample_ = sphere_.sample(now);
    // A new text only when the second changes: a frame makes no string.
    const int left = countdownEnds_ ? spherecount::secondsLeft(now, *countdownEnds_) : 0;
    if (left != countSeconds_) {
        countSeconds_ = left;
        count_ = left > 0 ? QString::number(left) : QString();
    }
    const QSizeF surface(size());
    // A still cloud's particles keep one moment of their small motions.
    const double clock = sphere_.still ? 0 : BreathSphere::clockAt(now);
    discs_ = renderer_.place(sample_, clock, surface, sphere_.skin);
    frameReach_ = BreathSphere::extent(sample_, discs_, surface);
    prepared_ = true;
}

void BreathSphereView::tick()
{
    prepare(queue_.steadyNow());
    // Qt fills an opaque view's update region with nothing: it paints the window's colour
    // itself, in the same pass as the glow.
    const bool plain = backdropIsPlain();
    if (plain != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, plain);
    if (plain && showDirectly())
        return;
    if (shownDirectly_) {
        // Qt's copy of the view is older than the screen, and the view's own pixels will
        // be older than Qt's when they are used again.
        shownDirectly_ = false;
        directCurrent_ = false;
        update();
        return;
    }
    // What the last frame drew and this one draws lie in one circle about the centre,
    // and the word in its box. The circle is covered by bands: its corners stay as
    // they are. One point more covers antialiasing and the rounding to whole points;
    // the radius is rounded up to a whole point, so most frames ask for the same bands
    // as the one before and the region is not built again.
    const double radius = std::ceil(std::max(frameReach_, paintedReach_) + 1);
    if (radius != dirtyRadius_) {
        dirtyRadius_ = radius;
        const int count = bandsInto(frameBands_, QPointF(width() / 2.0, height() / 2.0), radius,
                                    drawnBounds().toAlignedRect(), rect());
        dirty_.setRects(frameBands_.data(), count);
    }
    update(dirty_);
}

bool BreathSphereView::showDirectly()
{
    using Frame = platform::WindowPixels::Frame;
    const Frame frame = pixels_ ? pixels_->begin() : Frame::painted;
    if (frame == Frame::painted)
        return false;
    if (frame == Frame::skipped)
        return true; // the server is behind: this frame is let go
    QImage &image = pixels_->image();
    const double scale = double(image.width()) / width();
    const QRgb backdrop = window()->palette().color(QPalette::Window).rgb() | 0xff000000u;
    // Where this frame's particles blend: each disc's box as the rasteriser works it out.
    if (image.size() != directSize_) {
        directSize_ = image.size();
        lastDiscBoxes_.reset(directSize_);
        directDamage_.reset(directSize_);
        directCurrent_ = false;
    }
    discBoxes_.reset(directSize_);
    for (const BreathSphere::Disc &disc : discs_) {
        const double x = disc.x * scale;
        const double y = disc.y * scale;
        const double r = disc.diameter / 2 * scale;
        discBoxes_.add(int(std::floor(x - r - 0.5)), int(std::floor(y - r - 0.5)),
                       int(std::ceil(x + r + 0.5)), int(std::ceil(y + r + 0.5)));
    }
    // Only the pixels that may differ from the window's: where the last frame's particles
    // were and this one's are, and while the fill moves, the glow (whose pixels depend on
    // nothing else between two new words) and the word's box, whose glow follows it.
    directDamage_.reset(directSize_);
    if (!directCurrent_ || backdrop != directBackdrop_) {
        directDamage_.fill();
    } else {
        directDamage_.unite(discBoxes_);
        directDamage_.unite(lastDiscBoxes_);
        if (sample_.fill != directFill_) {
            const double glow = std::max(BreathSphere::glowRadius(sample_.fill),
                                         BreathSphere::glowRadius(directFill_));
            directDamage_.addDisc(image.width() / 2.0, image.height() / 2.0, glow * scale);
            const QRect word =
                QRectF(wordBounds_.topLeft() * scale, wordBounds_.size() * scale).toAlignedRect();
            // A pixel more each way for the word's rounding to whole pixels.
            directDamage_.add(word.left() - 1, word.top() - 1, word.right() + 2, word.bottom() + 2);
        }
        // A hold's count changes once a second, while the fill stands still.
        if (countSeconds_ != directCountSeconds_ && !countBounds_.isEmpty()) {
            const QRect count =
                QRectF(countBounds_.topLeft() * scale, countBounds_.size() * scale).toAlignedRect();
            directDamage_.add(count.left() - 1, count.top() - 1, count.right() + 2,
                              count.bottom() + 2);
        }
    }
    const int rects = directDamage_.rectsInto(directRects_);
    const std::span<const QRect> clip(directRects_.data(), size_t(rects));
    const sphereraster::Canvas canvas{reinterpret_cast<quint32 *>(image.bits()),
                                      image.bytesPerLine() / 4, clip};
    const QSizeF surface(size());
    renderer_.renderOver(canvas, backdrop, QPointF(0, 0), scale, sample_, discs_, surface,
                         sphere_.skin);
    wordRenderer_.drawOn(canvas, scale, sphere_.word, sample_.fill, surface, sphere_.skin,
                         palette().color(QPalette::Window), platform::isHighContrast(palette()));
    countRenderer_.drawOn(canvas, scale, count_, surface, sphere_.skin,
                          palette().color(QPalette::Window));
    pixels_->show(clip);
    std::swap(discBoxes_, lastDiscBoxes_);
    directFill_ = sample_.fill;
    directCountSeconds_ = countSeconds_;
    prepared_ = false;
    paintedReach_ = frameReach_;
    directBackdrop_ = backdrop;
    directCurrent_ = true;
    shownDirectly_ = true;
    ++directFrames_;
    return true;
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
        prepare(queue_.steadyNow());
    prepared_ = false;
    // The screen may still show a larger frame put there directly.
    paintedReach_ = shownDirectly_ ? std::max(paintedReach_, frameReach_) : frameReach_;
    QPainter painter(this);
    const QSizeF surface(size());
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        renderer_.drawOver(painter, window()->palette().color(QPalette::Window).rgb(), sample_,
                           discs_, surface, sphere_.skin);
    else
        renderer_.draw(painter, sample_, discs_, surface, sphere_.skin);
    wordRenderer_.draw(painter, sphere_.word, sample_.fill, surface, sphere_.skin,
                       palette().color(QPalette::Window), platform::isHighContrast(palette()));
    countRenderer_.draw(painter, count_, surface, sphere_.skin, palette().color(QPalette::Window));
}
