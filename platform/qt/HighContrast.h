#pragma once

#include <QColor>
#include <QPalette>

namespace platform {

// The palette a high-contrast preference asks for: every text role in black or white,
// whichever stands out more from the background it is drawn on, and the secondary
// levels of text at full strength. The backgrounds stay the theme's.
QPalette highContrast(QPalette palette);
// Whether `palette` was made by highContrast().
bool isHighContrast(const QPalette &palette);
// Black or white, whichever contrasts more with `background`.
QColor strongestInkOn(const QColor &background);

} // namespace platform
