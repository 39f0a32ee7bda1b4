#pragma once

#include "app/core/BreathSkin.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The phase word in the middle of the sphere. On a dark window: white, in a soft glow of
// the skin's accent that deepens and widens as the breath fills. On a light window: a dark
// ink of the skin's colour (ThemeColours), with no glow. Where white would not read on its
// own (a backdrop neither dark nor light), a tight dark shade in the skin's deepest colour
// lies under it, just dense enough to keep the word legible. WordRenderer draws it.
namespace sphereword {

// Room around the text for the widest glow: three spreads of its largest blur.
inline constexpr double margin = 16;

// The system font at 18 points, medium weight.
QFont font();
// The same built from `application`, the application's font.
QFont fontFrom(const QFont &application);
inline double shadowOpacity(double fill)
{
    return 0.45 + 0.45 * fill;
}
// Blur radius in points; the glow's Gaussian spread is half of it.
inline double shadowBlur(double fill)
{
    return 3 + 7 * fill;
}

// Relative luminance of an sRGB colour (0 black … 1 white), and the contrast ratio of two
// luminances (1 … 21), as accessibility guidelines measure legibility.
double luminance(const QColor &colour);
double contrast(double luminanceA, double luminanceB);

// The white word's shade: its colour, and its opacity at this fill over a window of
// colour `backdrop` (0 where white reads without it).
Rgb shadeColor(BreathSkin skin);
double shadeOpacity(double fill, BreathSkin skin, const QColor &backdrop);

// Where the word's picture may paint `word` in a surface of `size` points, its glow
// included (the rounding to device pixels may move it by half a pixel).
QRectF bounds(const QString &word, QSizeF size);
// The same in `font`, as font() gives it.
QRectF bounds(const QFont &font, const QString &word, QSizeF size);

} // namespace sphereword
