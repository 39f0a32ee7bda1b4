#pragma once

#include "app/core/BreathSkin.h"

class QWidget;

// Gives a window the skin's colours for what its palette colours: selections and the
// keyboard focus (Highlight, HighlightedText), in the window's theme. The window keeps
// them across later palette changes (the desktop turning dark, a new appearance) until
// it is given another skin.
void followSkin(QWidget *window, BreathSkin skin);
