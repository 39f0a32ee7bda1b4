#pragma once

#include "platform/HotKeyService.h"

#include <memory>

namespace platform {

// Global shortcuts as passive key grabs on the X root window; none when the session is
// not X11.
std::unique_ptr<HotKeyService> makeX11HotKeys();

} // namespace platform
