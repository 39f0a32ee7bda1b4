#include "platform/wayland/PortalTriggers.h"

#include "platform/KeyboardLayout.h"
#include "platform/qt/KeyCodes.h"

#include <QStringList>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

// The keysym name of the one character the layout types on this key.
std::optional<QString> layoutKeyName(quint16 keyCode, const KeyboardLayout &layout)
{
    const std::optional<QString> text = layout.translate(keyCode);
    if (!text)
        return std::nullopt;
    // Counts code points, not UTF-16 units, so a character stored as a surrogate pair still
    // passes. Empty text or several characters have no single keysym.
    const QList<uint> characters = text->toUcs4();
    if (characters.size() != 1)
        return std::nullopt;
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(characters.front());
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return std::nullopt;
    return QString::fromLatin1(name);
}

} // namespace

std::optional<QString> portalTrigger(quint16 keyCode, quint32 modifiers,
                                     const KeyboardLayout &layout)
{
    // The fixed name wins, so the layout cannot rename such a key.
    std::optional<QString> key = keycodes::keysymName(keyCode);
    if (!key)
        key = layoutKeyName(keyCode, layout);
    if (!key)
        return std::nullopt;
    // Control and shift with a key named y give CTRL+SHIFT+y, whatever other bits are set.
    QStringList parts;
    if (modifiers & modifierBits::control)
        parts << QStringLiteral("CTRL");
    if (modifiers & modifierBits::option)
        parts << QStringLiteral("ALT");
    if (modifiers & modifierBits::shift)
        parts << QStringLiteral("SHIFT");
    if (modifiers & modifierBits::command)
        parts << QStringLiteral("LOGO");
    parts << *key;
    return parts.join(u'+');
}

} // namespace platform
