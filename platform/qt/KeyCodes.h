#pragma once

#include <QString>
#include <Qt>
#include <QtGlobal>
#include <optional>

class QKeyEvent;

// Nuvel names keys by the virtual key codes of an ANSI keyboard (0 is A, 16 is Y, 53 is
// Escape) and stores shortcuts in them. Those codes name physical positions, as Linux
// keycodes do; this is the one table between the two, and between a code and its names.
namespace platform::keycodes {

inline constexpr quint16 escape = 53;

// Linux keycodes are evdev codes + 8 (what X11 calls a keycode, and what Qt reports as
// the native scan code on X11 and Wayland).
std::optional<quint16> fromLinux(quint32 linuxKeycode);
std::optional<quint32> toLinux(quint16 keyCode);

// The key of a Qt key event: by its position when the platform reports one, else (on
// platforms without native codes, such as offscreen) by the key Qt names.
std::optional<quint16> fromEvent(const QKeyEvent &event);

// The name printed on a PC keyboard's key whose name does not depend on the layout
// ("A", "Enter", "F5", "←"; " " for the space bar); none for other keys.
std::optional<QString> printedName(quint16 keyCode);
// The X keysym name of a key whose name does not depend on the layout ("y", "Return",
// "KP_1"); letters keep their ANSI position. None for other keys.
std::optional<QString> keysymName(quint16 keyCode);

} // namespace platform::keycodes

// The modifier bits of a shortcut, as stored with it.
namespace platform::modifierBits {

inline constexpr quint32 command = 0x0100; // the Super (logo) key
inline constexpr quint32 shift = 0x0200;
inline constexpr quint32 option = 0x0800; // Alt
inline constexpr quint32 control = 0x1000;

} // namespace platform::modifierBits

// The modifiers held during a key press, as a key press reports them.
namespace platform::keyFlags {

inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;   // Alt
inline constexpr quint64 command = 0x100000; // Super

// Qt's modifiers as these flags.
quint64 fromQt(Qt::KeyboardModifiers modifiers);
// The flags as modifier bits; every other flag is dropped.
quint32 toModifiers(quint64 flags);

} // namespace platform::keyFlags
