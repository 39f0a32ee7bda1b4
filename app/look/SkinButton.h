#pragma once

#include "app/core/BreathSkin.h"

#include <QColor>

class QPushButton;

// The prominent, filled start/end button, tinted with a skin's accent colour.
void tintProminent(QPushButton *button, BreathSkin skin, bool large = true);

// The quieter member of the same family: the same rounded shape at the small size, filled
// faintly with the accent, its text in `text`. For the buttons beside the start button.
void tintSubtle(QPushButton *button, BreathSkin skin, const QColor &text);
