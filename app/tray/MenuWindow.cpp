#include "app/tray/MenuWindow.h"

#include "platform/MainQueue.h"
#include "platform/WindowFunctions.h"
#include "platform/WindowStanding.h"
#include "platform/WorkArea.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int gap = 4;
} // namespace

MenuWindow::MenuWindow(QWidget *content, bool besideTray, const QString &title,
                       const platform::MainQueue &clock)
    : QWidget(nullptr, besideTray ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                  : Qt::Window)
    , besideTray_(besideTray)
    , clock_(clock)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content->setParent(this);
    layout->addWidget(content);
    if (besideTray_) {
        winId();
        standing_ = new platform::WindowStanding(this, platform::WindowStanding::Kind::trayWindow);
    }
}

void MenuWindow::showNear(const QRect &anchor)
{
    adjustSize();
    if (besideTray_) {
        const QPoint probe = anchor.isEmpty() ? QCursor::pos() : anchor.center();
        const QRect area = platform::workAreaAt(probe);
        const QSize size = sizeHint();
        // Hang below an item in a top panel, above one in a bottom panel.
        const QRect item = anchor.isEmpty() ? QRect(probe, QSize(1, 1)) : anchor;
        const bool below = item.center().y() < area.center().y();
        QPoint origin(item.center().x() - size.width() / 2,
                      below ? item.bottom() + gap : item.top() - gap - size.height());
        origin.setX(std::clamp(origin.x(), area.left(),
                               std::max(area.left(), area.right() - size.width())));
        origin.setY(std::clamp(origin.y(), area.top(),
                               std::max(area.top(), area.bottom() - size.height())));
        move(origin);
    } else if (!placed_) {
        // First shown at launch: on the monitor with the pointer, where the user is,
        // rather than where the window manager puts new windows (often the primary).
        placed_ = true;
        const QRect area = platform::workAreaAt(QCursor::pos());
        if (!area.isEmpty())
            setGeometry(QRect(area.center() - QPoint(width() / 2, height() / 2), size()));
    }
    if (standing_ && !isVisible())
        standing_->reassert();
    show();
    if (standing_)
        standing_->reassert();
    platform::bringForward(this);
}

void MenuWindow::toggleNear(const QRect &anchor)
{
    if (isVisible()) {
        hide();
        return;
    }
    if (besideTray_ && autoHidden_ && clock_.monotonicNow() - *autoHidden_ < reopenGuardMs / 1000.0)
        return;
    showNear(anchor);
}

void MenuWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!besideTray_)
        return;
    QPainter painter(this);
    // Darker than the light window, lighter than the dark one: either way it reads
    // against the window and against most of what lies under it.
    const QColor window = palette().color(QPalette::Window);
    const QColor edge = window.lightness() < 128 ? window.lighter(190) : window.darker(150);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool MenuWindow::event(QEvent *event)
{
    if (besideTray_ && event->type() == QEvent::WindowDeactivate && isVisible()) {
        hide();
        autoHidden_ = clock_.monotonicNow();
    }
    return QWidget::event(event);
}
