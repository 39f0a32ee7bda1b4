#pragma once

#include "app/BreathHotKeyRejection.h"

#include <QString>
#include <optional>

// The global shortcut: its display labels and the rules that refuse a combination.
// Key codes are the virtual key codes of an ANSI keyboard (16 is Y); modifiers are the
// bits command 0x0100, shift 0x0200, option 0x0800 and control 0x1000.
namespace BreathHotKey {

inline constexpr quint32 command = 0x0100;
inline constexpr quint32 shift = 0x0200;
inline constexpr quint32 option = 0x0800;
inline constexpr quint32 control = 0x1000;
// Command, option and control: a shortcut needs at least one of them.
inline constexpr quint32 requiredModifiers = command | option | control;

inline constexpr quint16 escapeKeyCode = 53;

// "⌃⌥⇧⌘" (those set, in this order) followed by the key's glyph.
QString label(quint16 keyCode, quint32 modifiers);
// The key's display glyph: from the fixed table, else from the current keyboard layout.
std::optional<QString> glyph(quint16 keyCode);
// True for the modifier keys themselves (codes 54 to 63).
bool isModifierKey(quint16 keyCode);
// Key-event flags (control 0x40000, option 0x80000, shift 0x20000, command 0x100000)
// to modifier bits; every other flag is dropped.
quint32 carbonModifiers(quint64 flags);
// Why the combination cannot be a shortcut, or none when it can. Never `taken`.
std::optional<HotKeyRejection> rejection(quint16 keyCode, quint32 modifiers);

// What the shortcut does, on the main thread: during a breath, bring the panel forward
// without restarting it; otherwise start a breath.
void act();

} // namespace BreathHotKey
