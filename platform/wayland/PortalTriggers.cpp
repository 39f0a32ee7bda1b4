#include "platform/wayland/PortalTriggers.h"

#include "platform/KeyboardLayout.h"

#include <QStringList>
#include <utility>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

// ANSI virtual key code → keysym name, for keys whose name does not depend on the layout
// (letters keep their ANSI position, as the shortcut's label does).
constexpr std::pair<quint16, const char *> keyNames[] = {
    {0, "a"},
    {1, "s"},
    {2, "d"},
    {3, "f"},
    {4, "h"},
    {5, "g"},
    {6, "z"},
    {7, "x"},
    {8, "c"},
    {9, "v"},
    {11, "b"},
    {12, "q"},
    {13, "w"},
    {14, "e"},
    {15, "r"},
    {16, "y"},
    {17, "t"},
    {31, "o"},
    {32, "u"},
    {34, "i"},
    {35, "p"},
    {37, "l"},
    {38, "j"},
    {40, "k"},
    {45, "n"},
    {46, "m"},
    {29, "0"},
    {18, "1"},
    {19, "2"},
    {20, "3"},
    {21, "4"},
    {23, "5"},
    {22, "6"},
    {26, "7"},
    {28, "8"},
    {25, "9"},
    {24, "equal"},
    {27, "minus"},
    {30, "bracketright"},
    {33, "bracketleft"},
    {39, "apostrophe"},
    {41, "semicolon"},
    {42, "backslash"},
    {43, "comma"},
    {44, "slash"},
    {47, "period"},
    {50, "grave"},
    {49, "space"},
    {36, "Return"},
    {48, "Tab"},
    {51, "BackSpace"},
    {53, "Escape"},
    {117, "Delete"},
    {115, "Home"},
    {119, "End"},
    {116, "Prior"},
    {121, "Next"},
    {114, "Insert"},
    {123, "Left"},
    {124, "Right"},
    {125, "Down"},
    {126, "Up"},
    {122, "F1"},
    {120, "F2"},
    {99, "F3"},
    {118, "F4"},
    {96, "F5"},
    {97, "F6"},
    {98, "F7"},
    {100, "F8"},
    {101, "F9"},
    {109, "F10"},
    {103, "F11"},
    {111, "F12"},
    {105, "F13"},
    {107, "F14"},
    {113, "F15"},
    {106, "F16"},
    {64, "F17"},
    {79, "F18"},
    {80, "F19"},
    {90, "F20"},
    {82, "KP_0"},
    {83, "KP_1"},
    {84, "KP_2"},
    {85, "KP_3"},
    {86, "KP_4"},
    {87, "KP_5"},
    {88, "KP_6"},
    {89, "KP_7"},
    {91, "KP_8"},
    {92, "KP_9"},
    {65, "KP_Decimal"},
    {67, "KP_Multiply"},
    {69, "KP_Add"},
    {75, "KP_Divide"},
    {76, "KP_Enter"},
    {78, "KP_Subtract"},
    {81, "KP_Equal"},
};

// The keysym name of the one character the layout types on this key.
std::optional<QString> layoutKeyName(quint16 keyCode, const KeyboardLayout &layout)
{
    const std::optional<QString> text = layout.translate(keyCode);
    if (!text)
        return std::nullopt;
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
    std::optional<QString> key;
    for (const auto &[code, name] : keyNames) {
        if (code == keyCode)
            key = QString::fromLatin1(name);
    }
    if (!key)
        key = layoutKeyName(keyCode, layout);
    if (!key)
        return std::nullopt;
    QStringList parts;
    if (modifiers & 0x1000)
        parts << QStringLiteral("CTRL");
    if (modifiers & 0x0800)
        parts << QStringLiteral("ALT");
    if (modifiers & 0x0200)
        parts << QStringLiteral("SHIFT");
    if (modifiers & 0x0100)
        parts << QStringLiteral("LOGO");
    parts << *key;
    return parts.join(u'+');
}

} // namespace platform
