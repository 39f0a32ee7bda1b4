#pragma once

#include "platform/KeyboardLayout.h"

#include <memory>

namespace platform {

// The X server's current keymap, read through xkbcommon; none when the session is not
// X11. A server without XKB is found out at the first translation, which then types
// nothing, as no layout does.
std::unique_ptr<KeyboardLayout> makeX11KeyboardLayout();

} // namespace platform
