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

// Draws the phase word (sphereword), keeping what the drawing works in from one frame to
// the next: the word's pictures at the scales last drawn, with their blurred glows, and
// the font. Each view that draws a word owns one; nothing is shared between them.
class WordRenderer {
public:
    WordRenderer();
    ~WordRenderer();
    WordRenderer(WordRenderer &&) noexcept;
    WordRenderer &operator=(WordRenderer &&) noexcept;

    // Draws `word` centred in a surface of `size` points, over a window of colour
    // `backdrop`. An empty word draws nothing. With `highContrast` the word is black or
    // white, whichever stands out more from the window, on a halo of the window's colour,
    // without the glow.
    void draw(QPainter &painter, const QString &word, double fill, QSizeF size, BreathSkin skin,
              const QColor &backdrop, bool highContrast = false);

    // The same straight into `canvas`, whose pixel (0, 0) is the surface's top-left corner
    // and which has `scale` pixels to the point.
    void drawOn(const sphereraster::Canvas &canvas, double scale, const QString &word, double fill,
                QSizeF size, BreathSkin skin, const QColor &backdrop, bool highContrast = false);

    // Where draw() may paint `word` (sphereword::bounds), in the font it keeps.
    QRectF bounds(const QString &word, QSizeF size);

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
