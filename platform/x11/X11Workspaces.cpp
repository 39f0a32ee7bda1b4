#include "platform/Workspaces.h"
#include "platform/x11/X11Connection.h"

#include <QWidget>
#include <QWindow>

namespace platform {

void showOnAllWorkspaces(QWidget *window)
{
    // Wayland and other sessions have no such hint; the compositor decides.
    xcb_connection_t *connection = x11::connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    constexpr uint32_t allDesktops = 0xFFFFFFFF;
    const xcb_atom_t desktop = x11::atom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;

    if (!window->isVisible()) {
        // Read by the window manager when the window is mapped.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32,
                            1, &allDesktops);
    } else {
        // WORKAROUND (EWMH): a mapped window asks the window manager through the root.
        constexpr uint32_t fromAnApplication = 1;
        x11::askWindowManager(connection, id, desktop, {allDesktops, fromAnApplication, 0, 0, 0});
        return;
    }
    xcb_flush(connection);
}

} // namespace platform
