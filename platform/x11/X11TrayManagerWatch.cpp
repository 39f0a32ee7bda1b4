#include "platform/x11/X11TrayManagerWatch.h"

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

// The screen DISPLAY names (":1.1" is screen 1), as Qt takes it for its tray.
int displayScreen()
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        return 0;
    std::free(host);
    return screen;
}

} // namespace

X11TrayManagerWatch::X11TrayManagerWatch(QObject *parent)
    : QObject(parent)
    , connection_(connection())
{
    if (!connection_)
        return;
    managerAtom_ = atom(connection_, "MANAGER");
    selection_ =
        atom(connection_,
             QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(displayScreen())).constData());
    if (managerAtom_ == XCB_ATOM_NONE || selection_ == XCB_ATOM_NONE)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, Free> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_),
                                      nullptr));
    if (owner)
        follow(owner->owner);
}

X11TrayManagerWatch::~X11TrayManagerWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11TrayManagerWatch::follow(xcb_window_t window)
{
    manager_ = XCB_WINDOW_NONE;
    if (window == XCB_WINDOW_NONE)
        return;
    // Its destruction is heard with its structure's events, the mask Qt also asks for on
    // it (a client has one mask per window, so the same one). A window already gone
    // answers with an error, checked here rather than printed by Qt.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const std::unique_ptr<xcb_generic_error_t, Free> error(xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &mask)));
    if (!error)
        manager_ = window;
}

bool X11TrayManagerWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        // data: the time, the selection, the window that now holds it.
        if (client->type == managerAtom_ && client->format == 32 &&
            client->data.data32[1] == selection_) {
            follow(client->data.data32[2]);
            ++generation_;
            announce();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (manager_ != XCB_WINDOW_NONE && destroyed->window == manager_) {
            manager_ = XCB_WINDOW_NONE;
            announce();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void X11TrayManagerWatch::announce()
{
    QMetaObject::invokeMethod(this, &X11TrayManagerWatch::changed, Qt::QueuedConnection);
}

} // namespace platform::x11
