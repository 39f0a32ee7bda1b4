#pragma once

#include <array>
#include <cstdint>
#include <xcb/xcb.h>

// The few X requests Nuvel makes itself, on Qt's connection.
namespace platform::x11 {

// Qt's X connection (XWayland's included); null when Qt draws on something else.
xcb_connection_t *connection();
// The atom of `name`; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t *connection, const char *name);
xcb_window_t rootOf(xcb_connection_t *connection);
// A request to the window manager about a mapped window, the EWMH way: a client message
// of `type` sent to the root window. Flushed at once.
void askWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                      const std::array<uint32_t, 5> &data);

} // namespace platform::x11
