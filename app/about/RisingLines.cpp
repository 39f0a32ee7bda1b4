#include "app/about/RisingLines.h"

#include "app/about/RisingLinesText.h"
#include "platform/MainQueue.h"
#include "platform/qt/FrameClock.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

RisingLines::RisingLines(const platform::MainQueue &queue, QStringList paragraphs, QWidget *parent)
    : QWidget(parent)
    , queue_(queue)
    , paragraphs_(std::move(paragraphs))
    , clock_(new platform::FrameClock(this, [this] { update(); }))
{
    setFixedHeight(int(windowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAccessibleName(paragraphs_.join(QString()));
}

void RisingLines::setParagraphs(QStringList paragraphs)
{
    if (paragraphs == paragraphs_)
        return;
    paragraphs_ = std::move(paragraphs);
    setAccessibleName(paragraphs_.join(QString()));
    laidOutWidth_ = -1;
    layOut();
    update();
}

bool RisingLines::isAnimating() const
{
    return clock_ && clock_->isRunning();
}

void RisingLines::setStill(bool still)
{
    if (still == isStill())
        return;
    motion_.setStill(queue_.steadyNow(), still, period());
    // A still column asks for no frames at all: it is drawn again when moved by hand.
    if (still) {
        delete clock_;
        clock_ = nullptr;
    } else {
        clock_ = new platform::FrameClock(this, [this] { update(); });
    }
    setFocusPolicy(still ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void RisingLines::scrollBy(double points)
{
    motion_.scrollBy(points, period());
    update();
}

QSize RisingLines::sizeHint() const
{
    return {384, int(windowHeight)};
}

QSize RisingLines::minimumSizeHint() const
{
    return {0, int(windowHeight)};
}

void RisingLines::layOut()
{
    if (width() == laidOutWidth_)
        return;
    laidOutWidth_ = width();
    column_ = RisingLinesColumn(RisingLinesText::rows(paragraphs_, width()), width());
    ++layoutCount_;
    columnImageStale_ = true;
}

void RisingLines::renderColumn()
{
    const qreal ratio = devicePixelRatioF();
    if (!columnImageStale_ && columnImage_.devicePixelRatio() == ratio)
        return;
    const QSize size(std::max(1, width()), std::max(1, int(std::ceil(column_.height()))));
    columnImage_ = QPixmap(size * ratio);
    columnImage_.setDevicePixelRatio(ratio);
    columnImage_.fill(Qt::transparent);
    QPainter painter(&columnImage_);
    painter.setPen(palette().color(QPalette::WindowText));
    column_.draw(painter);
    columnImageStale_ = false;
}

void RisingLines::paintEvent(QPaintEvent *)
{
    if (width() <= 0)
        return;
    layOut();
    renderColumn();

    const qreal ratio = devicePixelRatioF();
    const QSize layerSize = size() * ratio;
    if (layer_.size() != layerSize || layer_.devicePixelRatio() != ratio) {
        layer_ = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
    }
    layer_.fill(Qt::transparent);

    const double gap = period();
    // Whole device pixels keep the glyphs crisp as the column moves.
    const double shift = std::round(motion_.shownOffset(queue_.steadyNow(), gap) * ratio) / ratio;
    QPainter layer(&layer_);
    layer.drawPixmap(QPointF(0, shift), columnImage_);
    layer.drawPixmap(QPointF(0, shift + gap), columnImage_);

    // Rows fade in as they rise through the lowest 16 % and out through the highest.
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(fadeEnd, Qt::black);
    fade.setColorAt(fadeStart, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    layer.fillRect(rect(), fade);
    layer.end();

    QPainter(this).drawImage(QPointF(0, 0), layer_);
}

void RisingLines::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void RisingLines::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every time the view comes on screen the prose starts again from the top.
    motion_.start(queue_.steadyNow());
    pressed_ = false;
    dragging_ = false;
}

void RisingLines::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        columnImageStale_ = true;
        update();
    }
}

void RisingLines::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressPoint_ = event->position();
    pressed_ = true;
    dragging_ = false;
}

void RisingLines::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        const QPointF translation = event->position() - pressPoint_;
        if (!dragging_ && std::hypot(translation.x(), translation.y()) < dragThreshold)
            return;
        dragging_ = true;
        motion_.dragTo(queue_.steadyNow(), translation.y());
        setCursor(Qt::ClosedHandCursor);
        update();
        return;
    }
    if (!motion_.isHeld())
        setCursor(Qt::OpenHandCursor);
}

void RisingLines::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (!dragging_)
        return;
    dragging_ = false;
    motion_.finishDrag(queue_.steadyNow(), period());
    setCursor(Qt::OpenHandCursor);
    update();
}

void RisingLines::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

void RisingLines::wheelEvent(QWheelEvent *event)
{
    if (!isStill())
        return QWidget::wheelEvent(event);
    // Pixel deltas where the device gives them (touchpads), else 20 points a notch.
    const QPoint pixels = event->pixelDelta();
    scrollBy(!pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 20);
    event->accept();
}

void RisingLines::keyPressEvent(QKeyEvent *event)
{
    if (!isStill())
        return QWidget::keyPressEvent(event);
    const double line = 20;
    const double page = windowHeight - line;
    switch (event->key()) {
    case Qt::Key_Up:
        scrollBy(line);
        break;
    case Qt::Key_Down:
        scrollBy(-line);
        break;
    case Qt::Key_PageUp:
        scrollBy(page);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        scrollBy(-page);
        break;
    case Qt::Key_Home:
        motion_.start(queue_.steadyNow()); // back to the top, still
        update();
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    event->accept();
}
