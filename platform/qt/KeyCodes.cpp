#include "platform/qt/KeyCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace platform::keycodes {

namespace {

constexpr quint32 evdevOffset = 8;

struct Key {
    quint16 code;          // ANSI virtual key code
    quint16 evdev;         // the evdev code of the same position
    int qtKey;             // the key Qt names, for events without a native code; 0 for none
    const char *keysym;    // the layout-independent keysym name, or none
    const char16_t *label; // the layout-independent printed name, or none
};

constexpr Key keys[] = {
    {0, 30, Qt::Key_A, "a", u"A"},
    {1, 31, Qt::Key_S, "s", u"S"},
    {2, 32, Qt::Key_D, "d", u"D"},
    {3, 33, Qt::Key_F, "f", u"F"},
    {4, 35, Qt::Key_H, "h", u"H"},
    {5, 34, Qt::Key_G, "g", u"G"},
    {6, 44, Qt::Key_Z, "z", u"Z"},
    {7, 45, Qt::Key_X, "x", u"X"},
    {8, 46, Qt::Key_C, "c", u"C"},
    {9, 47, Qt::Key_V, "v", u"V"},
    {10, 86, 0, nullptr, nullptr},
    {11, 48, Qt::Key_B, "b", u"B"},
    {12, 16, Qt::Key_Q, "q", u"Q"},
    {13, 17, Qt::Key_W, "w", u"W"},
    {14, 18, Qt::Key_E, "e", u"E"},
    {15, 19, Qt::Key_R, "r", u"R"},
    {16, 21, Qt::Key_Y, "y", u"Y"},
    {17, 20, Qt::Key_T, "t", u"T"},
    {18, 2, Qt::Key_1, "1", u"1"},
    {19, 3, Qt::Key_2, "2", u"2"},
    {20, 4, Qt::Key_3, "3", u"3"},
    {21, 5, Qt::Key_4, "4", u"4"},
    {22, 7, Qt::Key_6, "6", u"6"},
    {23, 6, Qt::Key_5, "5", u"5"},
    {24, 13, Qt::Key_Equal, "equal", u"="},
    {25, 10, Qt::Key_9, "9", u"9"},
    {26, 8, Qt::Key_7, "7", u"7"},
    {27, 12, Qt::Key_Minus, "minus", u"-"},
    {28, 9, Qt::Key_8, "8", u"8"},
    {29, 11, Qt::Key_0, "0", u"0"},
    {30, 27, Qt::Key_BracketRight, "bracketright", u"]"},
    {31, 24, Qt::Key_O, "o", u"O"},
    {32, 22, Qt::Key_U, "u", u"U"},
    {33, 26, Qt::Key_BracketLeft, "bracketleft", u"["},
    {34, 23, Qt::Key_I, "i", u"I"},
    {35, 25, Qt::Key_P, "p", u"P"},
    {36, 28, Qt::Key_Return, "Return", u"Enter"},
    {37, 38, Qt::Key_L, "l", u"L"},
    {38, 36, Qt::Key_J, "j", u"J"},
    {39, 40, Qt::Key_Apostrophe, "apostrophe", u"'"},
    {40, 37, Qt::Key_K, "k", u"K"},
    {41, 39, Qt::Key_Semicolon, "semicolon", u";"},
    {42, 43, Qt::Key_Backslash, "backslash", u"\\"},
    {43, 51, Qt::Key_Comma, "comma", u","},
    {44, 53, Qt::Key_Slash, "slash", u"/"},
    {45, 49, Qt::Key_N, "n", u"N"},
    {46, 50, Qt::Key_M, "m", u"M"},
    {47, 52, Qt::Key_Period, "period", u"."},
    {48, 15, Qt::Key_Tab, "Tab", u"Tab"},
    {49, 57, Qt::Key_Space, "space", u" "},
    {50, 41, Qt::Key_QuoteLeft, "grave", u"`"},
    {51, 14, Qt::Key_Backspace, "BackSpace", u"Backspace"},
    {53, 1, Qt::Key_Escape, "Escape", nullptr},
    {54, 126, 0, nullptr, nullptr},
    {55, 125, Qt::Key_Meta, nullptr, nullptr},
    {56, 42, Qt::Key_Shift, nullptr, nullptr},
    {57, 58, Qt::Key_CapsLock, nullptr, nullptr},
    {58, 56, Qt::Key_Alt, nullptr, nullptr},
    {59, 29, Qt::Key_Control, nullptr, nullptr},
    {60, 54, 0, nullptr, nullptr},
    {61, 100, 0, nullptr, nullptr},
    {62, 97, 0, nullptr, nullptr},
    {64, 187, 0, "F17", nullptr},
    {65, 83, 0, "KP_Decimal", nullptr},
    {67, 55, 0, "KP_Multiply", nullptr},
    {69, 78, 0, "KP_Add", nullptr},
    {71, 69, 0, nullptr, nullptr},
    {72, 115, 0, nullptr, nullptr},
    {73, 114, 0, nullptr, nullptr},
    {74, 113, 0, nullptr, nullptr},
    {75, 98, 0, "KP_Divide", nullptr},
    {76, 96, 0, "KP_Enter", nullptr},
    {78, 74, 0, "KP_Subtract", nullptr},
    {79, 188, 0, "F18", nullptr},
    {80, 189, 0, "F19", nullptr},
    {81, 117, 0, "KP_Equal", nullptr},
    {82, 82, 0, "KP_0", nullptr},
    {83, 79, 0, "KP_1", nullptr},
    {84, 80, 0, "KP_2", nullptr},
    {85, 81, 0, "KP_3", nullptr},
    {86, 75, 0, "KP_4", nullptr},
    {87, 76, 0, "KP_5", nullptr},
    {88, 77, 0, "KP_6", nullptr},
    {89, 71, 0, "KP_7", nullptr},
    {90, 190, 0, "F20", nullptr},
    {91, 72, 0, "KP_8", nullptr},
    {92, 73, 0, "KP_9", nullptr},
    {96, 63, 0, "F5", u"F5"},
    {97, 64, 0, "F6", u"F6"},
    {98, 65, 0, "F7", u"F7"},
    {99, 61, Qt::Key_F3, "F3", u"F3"},
    {100, 66, 0, "F8", u"F8"},
    {101, 67, 0, "F9", u"F9"},
    {103, 87, 0, "F11", u"F11"},
    {105, 183, 0, "F13", nullptr},
    {106, 186, 0, "F16", nullptr},
    {107, 184, 0, "F14", nullptr},
    {109, 68, 0, "F10", u"F10"},
    {111, 88, 0, "F12", u"F12"},
    {113, 185, 0, "F15", nullptr},
    {114, 110, 0, "Insert", nullptr},
    {115, 102, 0, "Home", nullptr},
    {116, 104, 0, "Prior", nullptr},
    {117, 111, Qt::Key_Delete, "Delete", u"Delete"},
    {118, 62, Qt::Key_F4, "F4", u"F4"},
    {119, 107, 0, "End", nullptr},
    {120, 60, Qt::Key_F2, "F2", u"F2"},
    {121, 109, 0, "Next", nullptr},
    {122, 59, Qt::Key_F1, "F1", u"F1"},
    {123, 105, Qt::Key_Left, "Left", u"←"},
    {124, 106, Qt::Key_Right, "Right", u"→"},
    {125, 108, Qt::Key_Down, "Down", u"↓"},
    {126, 103, Qt::Key_Up, "Up", u"↑"},
};

const Key *find(quint16 keyCode)
{
    for (const Key &key : keys) {
        if (key.code == keyCode)
            return &key;
    }
    return nullptr;
}

} // namespace

std::optional<quint16> fromLinux(quint32 linuxKeycode)
{
    if (linuxKeycode < evdevOffset)
        return std::nullopt;
    const quint32 evdev = linuxKeycode - evdevOffset;
    for (const Key &key : keys) {
        if (key.evdev == evdev)
            return key.code;
    }
    return std::nullopt;
}

std::optional<quint32> toLinux(quint16 keyCode)
{
    if (const Key *key = find(keyCode))
        return quint32(key->evdev) + evdevOffset;
    return std::nullopt;
}

std::optional<quint16> fromEvent(const QKeyEvent &event)
{
    if (event.nativeScanCode() != 0)
        return fromLinux(event.nativeScanCode());
    for (const Key &key : keys) {
        if (key.qtKey != 0 && key.qtKey == event.key())
            return key.code;
    }
    return std::nullopt;
}

std::optional<QString> printedName(quint16 keyCode)
{
    const Key *key = find(keyCode);
    if (!key || !key->label)
        return std::nullopt;
    return QString::fromUtf16(key->label);
}

std::optional<QString> keysymName(quint16 keyCode)
{
    const Key *key = find(keyCode);
    if (!key || !key->keysym)
        return std::nullopt;
    return QString::fromLatin1(key->keysym);
}

} // namespace platform::keycodes

namespace platform::keyFlags {

quint64 fromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= shift;
    if (modifiers & Qt::ControlModifier)
        flags |= control;
    if (modifiers & Qt::AltModifier)
        flags |= option;
    if (modifiers & Qt::MetaModifier)
        flags |= command;
    return flags;
}

quint32 toModifiers(quint64 flags)
{
    quint32 bits = 0;
    if (flags & control)
        bits |= modifierBits::control;
    if (flags & option)
        bits |= modifierBits::option;
    if (flags & shift)
        bits |= modifierBits::shift;
    if (flags & command)
        bits |= modifierBits::command;
    return bits;
}

} // namespace platform::keyFlags
