#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <xcb/xcb.h>

namespace platform::x11 {

// Follows the window manager on Qt's X connection: one that takes over (or restarts)
// names a new window in the root's _NET_SUPPORTING_WM_CHECK, and the root's property
// changes reach Qt's connection unasked (Qt follows the work area through them). Also
// tells when the window manager takes `window` in (reparents it into its frame). Inert
// where Qt draws on something other than X.
class X11WindowManagerWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11WindowManagerWatch(xcb_window_t window, QObject *parent = nullptr);
    ~X11WindowManagerWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

signals:
    // Another window manager took over; sent on a later turn of the event loop.
    void changed();
    // The window manager put the window in a frame of its own.
    void reparented();

private:
    xcb_window_t readCheck() const;

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t checkAtom_ = XCB_ATOM_NONE;
    xcb_window_t check_ = XCB_WINDOW_NONE;
};

} // namespace platform::x11
