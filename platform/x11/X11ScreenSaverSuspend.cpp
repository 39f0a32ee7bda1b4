#include "platform/x11/X11ScreenSaverSuspend.h"

#include "platform/qt/SessionType.h"
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <xcb/screensaver.h>

namespace platform::x11 {

std::optional<std::function<void()>> suspendScreenSaver()
{
    // XWayland's screen saver is not the compositor's: suspending it keeps nothing awake.
    if (currentSessionType() != SessionType::x11)
        return std::nullopt;
    xcb_connection_t *connection = x11::connection();
    if (!connection)
        return std::nullopt;
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return std::nullopt;
    xcb_screensaver_suspend(connection, 1);
    xcb_flush(connection);
    return [connection] {
        // Only while the connection that holds the suspension is open.
        if (!qGuiApp || x11::connection() != connection)
            return;
        xcb_screensaver_suspend(connection, 0);
        xcb_flush(connection);
    };
}

} // namespace platform::x11
