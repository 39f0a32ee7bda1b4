#include "platform/x11/X11WindowManagerWatch.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>
#include <memory>

namespace platform::x11 {

namespace {

struct Free {
    void operator()(void *reply) const { std::free(reply); }
};

} // namespace

X11WindowManagerWatch::X11WindowManagerWatch(xcb_window_t window, QObject *parent)
    : QObject(parent)
    , connection_(connection())
    , window_(window)
{
    if (!connection_)
        return;
    root_ = rootOf(connection_);
    checkAtom_ = atom(connection_, "_NET_SUPPORTING_WM_CHECK");
    if (checkAtom_ == XCB_ATOM_NONE)
        return;
    check_ = readCheck();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowManagerWatch::~X11WindowManagerWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

xcb_window_t X11WindowManagerWatch::readCheck() const
{
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, checkAtom_, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

bool X11WindowManagerWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->window != root_ || property->atom != checkAtom_)
            break;
        // A window manager that leaves deletes it; the next one sets its own.
        const xcb_window_t check = readCheck();
        if (check == check_ || check == XCB_WINDOW_NONE)
            break;
        check_ = check;
        QMetaObject::invokeMethod(this, &X11WindowManagerWatch::changed, Qt::QueuedConnection);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *reparent = static_cast<const xcb_reparent_notify_event_t *>(message);
        if (reparent->window == window_ && reparent->parent != root_)
            QMetaObject::invokeMethod(this, &X11WindowManagerWatch::reparented,
                                      Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace platform::x11
