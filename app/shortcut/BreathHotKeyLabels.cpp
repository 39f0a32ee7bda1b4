#include "app/shortcut/BreathHotKey.h"
#include "platform/KeyboardLayout.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

QString spaceWord(bool chinese)
{
    return chinese ? QStringLiteral("空格") : QStringLiteral("Space");
}

bool hasControlOrFormat(const QString &text)
{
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
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    return graphemes.toNextBoundary() == text.size();
}

} // namespace

std::optional<QString> BreathHotKey::glyph(quint16 keyCode, bool chinese) const
{
    if (const std::optional<QString> printed = platform::keycodes::printedName(keyCode))
        return *printed == u" " ? spaceWord(chinese) : *printed;

    const std::optional<QString> typed = layout_.translate(keyCode);
    // What a key types is read into room for four UTF-16 code units; more is no glyph.
    if (!typed || typed->isEmpty() || typed->size() > 4)
        return std::nullopt;
    if (*typed == u" ")
        return spaceWord(chinese);
    if (hasControlOrFormat(*typed))
        return std::nullopt;
    if (isOneCharacter(*typed) && QChar::isLetter(typed->toUcs4().front()))
        return typed->toUpper();
    return typed;
}

QString BreathHotKey::label(quint16 keyCode, quint32 modifiers, bool chinese) const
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
    if (const std::optional<QString> key = glyph(keyCode, chinese))
        parts << *key;
    return parts.join(u'+');
}

bool BreathHotKey::isModifierKey(quint16 keyCode)
{
    return keyCode >= 54 && keyCode <= 63;
}

std::optional<HotKeyRejection> BreathHotKey::rejection(quint16 keyCode, quint32 modifiers) const
{
    if (keyCode == 43 && modifiers == command)
        return HotKeyRejection::settings;
    if (keyCode == 37 && modifiers == command)
        return HotKeyRejection::tessel;
    if ((modifiers & requiredModifiers) == 0)
        return HotKeyRejection::modifier;
    if (!glyph(keyCode, false))
        return HotKeyRejection::unusable;
    return std::nullopt;
}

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
