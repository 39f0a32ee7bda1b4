#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <xcb/xcb.h>

namespace platform::x11 {

// Follows the XEmbed tray of the screen on Qt's X connection: a tray announces itself with
// a MANAGER client message on the root window once it holds the screen's
// _NET_SYSTEM_TRAY_S<n> selection, and goes when the window that holds it is destroyed.
// Qt embeds a shown QSystemTrayIcon in a tray that comes by itself, but tells the program
// nothing; this tells it. The server sends both events unasked (Qt listens to the root's
// structure already): nothing is polled. Inert where Qt draws on something other than X.
class X11TrayManagerWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11TrayManagerWatch(QObject *parent = nullptr);
    ~X11TrayManagerWatch() override;

    // Whether a tray holds the selection now.
    bool present() const { return manager_ != XCB_WINDOW_NONE; }
    // Counts the trays that have announced themselves: a tray that restarts is a new one,
    // whose icons are new windows.
    int generation() const { return generation_; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

signals:
    // A tray came or went; sent on a later turn of the event loop, once Qt has seen the
    // same event.
    void changed();

private:
    // Follows `window` as the tray's, until it is destroyed.
    void follow(xcb_window_t window);
    void announce();

    xcb_connection_t *connection_ = nullptr;
    xcb_atom_t managerAtom_ = XCB_ATOM_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_window_t manager_ = XCB_WINDOW_NONE;
    int generation_ = 0;
};

} // namespace platform::x11
