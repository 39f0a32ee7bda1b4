#include "app/BreathHotKey.h"
#include "app/Language.h"
#include "platform/KeyboardLayout.h"
#include "platform/Platform.h"

#include <QList>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <map>

namespace BreathHotKey {

namespace {

const std::map<quint16, QString> &keyGlyphs()
{
    static const std::map<quint16, QString> glyphs = {
        // Letters
        {0, "A"},
        {1, "S"},
        {2, "D"},
        {3, "F"},
        {4, "H"},
        {5, "G"},
        {6, "Z"},
        {7, "X"},
        {8, "C"},
        {9, "V"},
        {11, "B"},
        {12, "Q"},
        {13, "W"},
        {14, "E"},
        {15, "R"},
        {16, "Y"},
        {17, "T"},
        {31, "O"},
        {32, "U"},
        {34, "I"},
        {35, "P"},
        {37, "L"},
        {38, "J"},
        {40, "K"},
        {45, "N"},
        {46, "M"},
        // Digits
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
        // Punctuation
        {24, "="},
        {27, "-"},
        {30, "]"},
        {33, "["},
        {39, "'"},
        {41, ";"},
        {42, "\\"},
        {43, ","},
        {44, "/"},
        {47, "."},
        {50, "`"},
        {49, " "},
        // Other keys, by the names printed on a PC keyboard
        {36, "Enter"},
        {48, "Tab"},
        {51, "Backspace"},
        {117, "Delete"},
        {123, QStringLiteral("←")},
        {124, QStringLiteral("→")},
        {125, QStringLiteral("↓")},
        {126, QStringLiteral("↑")},
        // Function keys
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
    };
    return glyphs;
}

QString spaceWord()
{
    return Language::s(QStringLiteral("空格"), QStringLiteral("Space"));
}

bool hasControlOrFormat(const QString &text)
{
    // Goes by whole code points, so a character outside the basic plane is judged as one and not
    // as two surrogates.
    for (const char32_t scalar : text.toUcs4()) {
        const auto category = QChar::category(scalar);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// One user-perceived character: a letter with its combining marks counts as one.
bool isOneCharacter(const QString &text)
{
    // The first boundary after the start ends the first character: "e" with a combining accent has
    // size 2 and its boundary at 2, while "ab" has it at 1.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    return graphemes.toNextBoundary() == text.size();
}

} // namespace

std::optional<QString> glyph(quint16 keyCode)
{
    const auto &glyphs = keyGlyphs();
    if (const auto found = glyphs.find(keyCode); found != glyphs.end())
        return keyCode == 49 || found->second == u" " ? spaceWord() : found->second;

    const std::optional<QString> typed = platform::keyboardLayout().translate(keyCode);
    // What a key types is read into room for four UTF-16 code units; more is no glyph.
    if (!typed || typed->isEmpty() || typed->size() > 4)
        return std::nullopt;
    if (*typed == u" ")
        return spaceWord();
    if (hasControlOrFormat(*typed))
        return std::nullopt;
    if (isOneCharacter(*typed) && QChar::isLetter(typed->toUcs4().front()))
        return typed->toUpper();
    return typed;
}

QString label(quint16 keyCode, quint32 modifiers)
{
    QStringList parts;
    if (modifiers & control)
        parts << QStringLiteral("Ctrl");
    if (modifiers & option)
        parts << QStringLiteral("Alt");
    if (modifiers & shift)
        parts << QStringLiteral("Shift");
    if (modifiers & command)
        parts << QStringLiteral("Super");
    if (const std::optional<QString> key = glyph(keyCode))
        parts << *key;
    return parts.join(u'+');
}

bool isModifierKey(quint16 keyCode)
{
    return keyCode >= 54 && keyCode <= 63;
}

quint32 carbonModifiers(quint64 flags)
{
    quint32 bits = 0;
    if (flags & 0x40000)
        bits |= control;
    if (flags & 0x80000)
        bits |= option;
    if (flags & 0x20000)
        bits |= shift;
    if (flags & 0x100000)
        bits |= command;
    return bits;
}

std::optional<HotKeyRejection> rejection(quint16 keyCode, quint32 modifiers)
{
    if (keyCode == 43 && modifiers == command)
        return HotKeyRejection::settings;
    if (keyCode == 37 && modifiers == command)
        return HotKeyRejection::tessel;
    if ((modifiers & requiredModifiers) == 0)
        return HotKeyRejection::modifier;
    if (!glyph(keyCode))
        return HotKeyRejection::unusable;
    return std::nullopt;
}

} // namespace BreathHotKey

HotKeySentence sentence(HotKeyRejection rejection)
{
    switch (rejection) {
    case HotKeyRejection::tessel:
        return {QStringLiteral("Super+L 是幕歇的。"), QStringLiteral("Super+L belongs to Tessel.")};
    case HotKeyRejection::settings:
        return {QStringLiteral("Super+, 是设置的。"), QStringLiteral("Super+, opens Settings.")};
    case HotKeyRejection::modifier:
        return {QStringLiteral("需要带上 Super、Alt 或 Ctrl。"),
                QStringLiteral("Include Super, Alt or Ctrl.")};
    case HotKeyRejection::unusable:
        return {QStringLiteral("这个键不能用作快捷键。"),
                QStringLiteral("This key can’t be a shortcut.")};
    case HotKeyRejection::taken:
        break;
    }
    return {QStringLiteral("这个快捷键被占用了。"),
            QStringLiteral("That shortcut is already used.")};
}
