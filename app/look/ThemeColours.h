#pragma once

#include "app/core/BreathSkin.h"

#include <QColor>

// The colours Nuvel's own controls and texts take in one theme and skin, each chosen so
// that what is drawn on it reads: labels at 4.5:1 at least, the phase word at 3:1, rings
// and tracks at 3:1 against the window. Every window asks here, so a mode with other
// colours (more contrast) replaces this one piece.
struct ThemeColours {
    // The prominent start/end button and its label.
    QColor fill;
    QColor fillHover;
    QColor fillPressed;
    QColor onFill;
    // Selections, a switch that is on, the keyboard focus ring: the skin's colour, dark
    // enough to stand out from the light window, light enough on the dark one.
    QColor accent;
    QColor onAccent;
    // The phase word, and whether it wears the accent's glow (white on the dark window);
    // on the light window it is a dark ink of the skin's colour, with no halo.
    QColor word;
    bool wordGlows = false;
};

const ThemeColours &themeColours(BreathSkin skin, bool dark);

// Relative luminance of an sRGB colour (0 black … 1 white), and the contrast ratio of
// two colours (1 … 21), as accessibility guidelines measure legibility.
double relativeLuminance(const QColor &colour);
double contrastRatio(const QColor &a, const QColor &b);
