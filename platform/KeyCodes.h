#pragma once

#include <Qt>
#include <QtGlobal>
#include <optional>

class QKeyEvent;

// Nuvel names keys by the virtual key codes of an ANSI keyboard (0 is A, 16 is Y, 53 is
// Escape) and stores shortcuts in them. Those codes name physical positions, as Linux
// keycodes do; this is the one table between the two.
namespace platform::keycodes {

// Linux keycodes are evdev codes + 8 (what X11 calls a keycode, and what Qt reports as
// the native scan code on X11 and Wayland).
std::optional<quint16> fromLinux(quint32 linuxKeycode);
std::optional<quint32> toLinux(quint16 keyCode);

// The key of a Qt key event: by its position when the platform reports one, else (on
// platforms without native codes, such as offscreen) by the key Qt names.
std::optional<quint16> fromEvent(const QKeyEvent &event);

// Qt's modifiers as key-event flags: shift 0x20000, control 0x40000, option (Alt)
// 0x80000, command (Super) 0x100000.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers);

} // namespace platform::keycodes
