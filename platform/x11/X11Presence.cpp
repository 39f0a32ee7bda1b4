/*
 * Answers two questions about the user from the X server: how long since the last input, and
 * whether the active window is full screen. Both send a request and block for its reply, and a
 * missing extension, property or reply becomes an empty result or false. The full-screen check
 * goes through two properties, from the root window to the active window and on to that window's
 * state list.
 */
#include "platform/x11/X11Presence.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <xcb/screensaver.h>

namespace platform::x11 {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free, not delete.
struct Free {
    void operator()(void *reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

// A window's property of type `type` (up to 64 values).
Reply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type)
{
    const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 64);
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

} // namespace

std::optional<double> idleSeconds(xcb_connection_t *connection)
{
    // xcb caches this reply and keeps ownership, so it stays a raw pointer and must not be freed.
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return std::nullopt;
    const auto cookie = xcb_screensaver_query_info(connection, rootOf(connection));
    const Reply<xcb_screensaver_query_info_reply_t> info(
        xcb_screensaver_query_info_reply(connection, cookie, nullptr));
    if (!info)
        return std::nullopt;
    return info->ms_since_user_input / 1000.0;
}

bool activeWindowFullScreen(xcb_connection_t *connection)
{
    const xcb_atom_t activeAtom = atom(connection, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t stateAtom = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t fullScreenAtom = atom(connection, "_NET_WM_STATE_FULLSCREEN");
    if (activeAtom == XCB_ATOM_NONE || stateAtom == XCB_ATOM_NONE ||
        fullScreenAtom == XCB_ATOM_NONE)
        return false;
    const auto active = property(connection, rootOf(connection), activeAtom, XCB_ATOM_WINDOW);
    // An absent property still gives a reply, but with format 0. The length is in bytes, so 4
    // means one window id is there to read.
    if (!active || active->format != 32 || xcb_get_property_value_length(active.get()) < 4)
        return false;
    const xcb_window_t window = *static_cast<xcb_window_t *>(xcb_get_property_value(active.get()));
    if (window == XCB_WINDOW_NONE)
        return false;
    // The window can close between the two requests; the reply is then null and the answer is
    // false.
    const auto state = property(connection, window, stateAtom, XCB_ATOM_ATOM);
    if (!state || state->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(state.get()));
    // Bytes to atoms: a 12-byte value holds 3.
    const int count = xcb_get_property_value_length(state.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == fullScreenAtom)
            return true;
    }
    return false;
}

} // namespace platform::x11
