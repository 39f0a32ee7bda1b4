#include "app/SkinButton.h"

#include "app/core/ThemeColours.h"
#include "platform/Appearance.h"

#include <QPushButton>

void tintProminent(QPushButton *button, BreathSkin skin, bool large)
{
    const ThemeColours &colours = themeColours(skin, platform::isDark(button));
    const QString sheet =
        QStringLiteral("QPushButton { background: %1; color: %4; border: none;"
                       " border-radius: %5px; padding: %6px 22px; font-weight: 600; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:focus { outline: none; }")
            .arg(colours.fill.name(), colours.fillHover.name(), colours.fillPressed.name(),
                 colours.onFill.name())
            .arg(large ? 8 : 6)
            .arg(large ? 7 : 4);
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

namespace {
// Spells out the alpha, from 0 to 255, which QColor::name() would drop by default.
QString rgba(const QColor &colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}
} // namespace

void tintSubtle(QPushButton *button, BreathSkin skin, const QColor &text)
{
    const Rgb accent = skin.accent();
    // A transparent border keeps the size when focus draws it in the accent.
    const QString sheet =
        QStringLiteral("QPushButton { background: %1; color: %4; border: 2px solid transparent;"
                       " border-radius: 6px; padding: 2px 12px; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:focus { border-color: %5; }")
            .arg(rgba(accent.color(0.14)), rgba(accent.color(0.22)), rgba(accent.color(0.3)),
                 rgba(text), rgba(themeColours(skin, platform::isDark(button)).accent));
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}
