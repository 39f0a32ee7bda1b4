#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

namespace platform {

// Text styles sized relative to the desktop's body font, so Nuvel follows the user's
// font size: title 2 ≈ 1.6×, headline = body semibold, callout ≈ 0.95×,
// subheadline ≈ 0.9×, caption ≈ 0.85×.
enum class TextStyle { title2, headline, body, callout, subheadline, caption, monospacedBody };

QFont font(TextStyle style);

// Foreground levels below the primary text colour.
QColor secondaryText(const QPalette &palette);
QColor tertiaryText(const QPalette &palette);

// Gives a label (or any widget) a text style and a foreground level.
enum class Foreground { primary, secondary, tertiary };
void style(QWidget *widget, TextStyle textStyle, Foreground foreground = Foreground::primary);

} // namespace platform
