#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

class KeyboardLayout;

// A combination as the portal's shortcut triggers write it (XDG shortcuts: modifiers
// CTRL, ALT, SHIFT, LOGO, then the key's keysym name, joined by '+'), e.g. "LOGO+y" for
// Super+Y. Keys with a fixed name (letters by their ANSI position, digits, punctuation,
// function and cursor keys) need no layout; others are named from what the layout types.
// None when the key has no name.
std::optional<QString> portalTrigger(quint16 keyCode, quint32 modifiers,
                                     const KeyboardLayout &layout);

} // namespace platform
