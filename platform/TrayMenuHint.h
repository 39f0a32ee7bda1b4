#pragma once

namespace platform {

// The tray item's menu shows an action's key hint ("Super+Y"), where the panel draws the
// menu, from the action's string property of this name. A QMenu of Qt's own draws none by
// itself.
inline constexpr const char *trayMenuHintProperty = "shortcutHint";

} // namespace platform
