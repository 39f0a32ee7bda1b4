#pragma once

#include <optional>
#include <xcb/xcb.h>

// What the X server knows of the user's presence, asked on Qt's connection.
namespace platform::x11 {

// Seconds since the last input, from the MIT-SCREEN-SAVER extension; none when the
// server lacks it.
std::optional<double> idleSeconds(xcb_connection_t *connection);
// Whether _NET_ACTIVE_WINDOW's _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN.
bool activeWindowFullScreen(xcb_connection_t *connection);

} // namespace platform::x11
