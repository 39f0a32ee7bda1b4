// Presses keys and clicks in a KWin Wayland session through KWin's fake-input protocol, the
// way remote-input tools do, so the compositor itself sees the input: "key A+B+..." holds
// Linux key codes A, B, ... down in turn and lets them go in reverse order (125+21 is
// Super+Y); "click X Y" moves the pointer there and clicks the left button. KWin offers
// the protocol only to trusted programs: the tests start it with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. Exits 1 when the compositor offers no fake input.
#include "fake-input-client-protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <wayland-client.h>

namespace {

constexpr uint32_t pressed = 1;
constexpr uint32_t released = 0;
constexpr uint32_t leftButton = 0x110; // BTN_LEFT

struct Globals {
    org_kde_kwin_fake_input *input = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
            uint32_t version)
{
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        static_cast<Globals *>(data)->input = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemove};

std::vector<uint32_t> keyCodes(const char *chord)
{
    std::vector<uint32_t> codes;
    std::string text(chord);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('+', start);
        codes.push_back(
            uint32_t(std::strtoul(text.substr(start, end - start).c_str(), nullptr, 10)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return codes;
}

} // namespace

int main(int argc, char **argv)
{
    const bool key = argc == 3 && std::strcmp(argv[1], "key") == 0;
    const bool click = argc == 4 && std::strcmp(argv[1], "click") == 0;
    if (!key && !click) {
        std::fprintf(stderr, "usage: kwin_fake_input key CODE[+CODE...] | click X Y\n");
        return 2;
    }
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kwin_fake_input: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.input) {
        std::fprintf(stderr, "kwin_fake_input: the compositor offers no fake input\n");
        wl_display_disconnect(display);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(globals.input, "Nuvel's tests", "Test input");
    if (key) {
        const std::vector<uint32_t> codes = keyCodes(argv[2]);
        for (const uint32_t code : codes) {
            org_kde_kwin_fake_input_keyboard_key(globals.input, code, pressed);
            wl_display_roundtrip(display);
        }
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
            org_kde_kwin_fake_input_keyboard_key(globals.input, *it, released);
            wl_display_roundtrip(display);
        }
    } else {
        org_kde_kwin_fake_input_pointer_motion_absolute(globals.input,
                                                        wl_fixed_from_int(std::atoi(argv[2])),
                                                        wl_fixed_from_int(std::atoi(argv[3])));
        wl_display_roundtrip(display);
        org_kde_kwin_fake_input_button(globals.input, leftButton, pressed);
        wl_display_roundtrip(display);
        org_kde_kwin_fake_input_button(globals.input, leftButton, released);
        wl_display_roundtrip(display);
    }
    org_kde_kwin_fake_input_destroy(globals.input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
