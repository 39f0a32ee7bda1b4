#pragma once

#include "platform/KeyboardLayout.h"

#include <memory>

namespace platform {

// The X server's current keymap, read through xkbcommon; none when the session is not
// X11 or the server has no XKB.
std::unique_ptr<KeyboardLayout> makeX11KeyboardLayout();

} // namespace platform
