#include "app/tray/TrayFallback.h"

#include <QCoreApplication>
#include <QEvent>

TrayFallback::TrayFallback(QObject *parent)
    : QObject(parent)
{
}

void TrayFallback::opened(QWidget *window)
{
    if (window_ == window)
        return;
    claim();
    window_ = window;
    // The user's input reaches the window's children first: the whole application's
    // events are looked at, but only while the window waits for a tray.
    QCoreApplication::instance()->installEventFilter(this);
}

void TrayFallback::claim()
{
    if (!window_)
        return;
    window_.clear();
    QCoreApplication::instance()->removeEventFilter(this);
}

void TrayFallback::trayCame()
{
    if (!window_)
        return;
    QPointer<QWidget> window = window_;
    claim();
    window->close();
}

bool TrayFallback::eventFilter(QObject *watched, QEvent *event)
{
    if (!window_) {
        // The window went while it waited.
        QCoreApplication::instance()->removeEventFilter(this);
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == window_)
            claim();
        break;
    default:
        break;
    }
    return false;
}
