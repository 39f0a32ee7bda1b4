#pragma once

#include "app/core/BreathSkin.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The seconds a long hold has left, small and quiet under the phase word: white on a
// dark window, the skin's deepest ink on a light one. CountRenderer draws it.
namespace spherecount {

inline constexpr int fontPixels = 13;

// The system font at 13 pixels.
QFont font();
// The same built from `application`, the application's font.
QFont fontFrom(const QFont &application);

// The whole seconds left of a countdown that ends at `ends`, at `now`: 8 down to 1,
// changing once a second; 0 once it has ended.
int secondsLeft(double now, double ends);
// The same as the count shows it: "8" … "1"; empty once it has ended.
QString text(double now, double ends);

// Where a count may be painted in a surface of `size` points: a box centred under the
// word, wide enough for any count.
QRectF bounds(QSizeF size);
// The same box, `height` points high: boxHeight() for the count's font.
QRectF box(QSizeF size, double height);
double boxHeight(const QFont &font);

} // namespace spherecount
