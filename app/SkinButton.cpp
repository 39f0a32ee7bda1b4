#include "app/SkinButton.h"

#include <QPushButton>

void tintProminent(QPushButton *button, BreathSkin skin, bool large)
{
    const QColor accent = skin.accent().color();
    const QString sheet =
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: %4px; padding: %5px 22px; font-weight: 600; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:focus { outline: none; }")
            .arg(accent.name(), accent.lighter(108).name(), accent.darker(115).name())
            .arg(large ? 8 : 6)
            .arg(large ? 7 : 4);
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}
