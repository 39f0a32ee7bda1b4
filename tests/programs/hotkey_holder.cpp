// Another X client for the global-shortcut tests: grabs one key combination on the root
// window, as a second application holding a shortcut would.
//
//   hotkey_holder KEYCODE MASK          prints "held" and keeps the grab until stdin
//                                       closes, or prints "taken" and exits with 1
//   hotkey_holder KEYCODE MASK --try    prints "held" or "taken" and exits at once
//
// KEYCODE is an X keycode, MASK an X modifier mask (Shift 1, Control 4, Mod1 8, Mod4 64).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: hotkey_holder KEYCODE MASK [--try]\n", stderr);
        return 2;
    }
    const auto keycode = xcb_keycode_t(std::atoi(argv[1]));
    const auto mask = uint16_t(std::atoi(argv[2]));
    const bool tryOnly = argc > 3 && std::strcmp(argv[3], "--try") == 0;

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("no X display\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto cookie = xcb_grab_key_checked(connection, 0, root, mask, keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, cookie), &std::free);
    std::puts(error ? "taken" : "held");
    std::fflush(stdout);
    if (!error && !tryOnly) {
        while (std::getchar() != EOF) {
        }
    }
    xcb_disconnect(connection);
    return error ? 1 : 0;
}
