#pragma once

#include "app/Skin.h"

class QPushButton;

// The prominent, filled start/end button, tinted with a skin's accent colour.
void tintProminent(QPushButton *button, BreathSkin skin, bool large = true);
