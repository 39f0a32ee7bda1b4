#pragma once

#include "app/core/BreathSkin.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace sphereraster {
struct Canvas;
}

// The seconds a long hold has left, small and quiet under the phase word: white on a
// dark window, the skin's deepest ink on a light one.
namespace spherecount {

// The whole seconds left of a countdown that ends at `ends`, at `now`: 8 down to 1,
// changing once a second; 0 once it has ended.
int secondsLeft(double now, double ends);
// The same as the count shows it: "8" … "1"; empty once it has ended.
QString text(double now, double ends);

// Where draw() may paint a count in a surface of `size` points: a box centred under the
// word, wide enough for any count.
QRectF bounds(QSizeF size);

// Draws `count` in its box in a surface of `size` points, over a window of colour
// `backdrop`. An empty count draws nothing.
void draw(QPainter &painter, const QString &count, QSizeF size, BreathSkin skin,
          const QColor &backdrop);

// The same straight into `canvas`, whose pixel (0, 0) is the surface's top-left corner
// and which has `scale` pixels to the point.
void drawOn(const sphereraster::Canvas &canvas, double scale, const QString &count, QSizeF size,
            BreathSkin skin, const QColor &backdrop);

} // namespace spherecount
