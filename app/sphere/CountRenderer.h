#pragma once

#include "app/core/BreathSkin.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;

namespace sphereraster {
struct Canvas;
}

// Draws a long hold's count (spherecount), keeping the pictures of the counts last drawn
// and the font they are drawn in from one frame to the next. Each view that draws a count
// owns one; nothing is shared between them.
class CountRenderer {
public:
    CountRenderer();
    ~CountRenderer();
    CountRenderer(CountRenderer &&) noexcept;
    CountRenderer &operator=(CountRenderer &&) noexcept;

    // Draws `count` in its box in a surface of `size` points, over a window of colour
    // `backdrop`. An empty count draws nothing.
    void draw(QPainter &painter, const QString &count, QSizeF size, BreathSkin skin,
              const QColor &backdrop);

    // The same straight into `canvas`, whose pixel (0, 0) is the surface's top-left corner
    // and which has `scale` pixels to the point.
    void drawOn(const sphereraster::Canvas &canvas, double scale, const QString &count, QSizeF size,
                BreathSkin skin, const QColor &backdrop);

    // Where draw() may paint a count (spherecount::bounds), in the font it keeps.
    QRectF bounds(QSizeF size);

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
