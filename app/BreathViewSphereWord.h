#pragma once

#include "app/Skin.h"

#include <QFont>
#include <QSizeF>
#include <QString>

class QPainter;

// The phase word in the middle of the sphere: white, in a soft glow of the skin's accent
// that deepens and widens as the breath fills.
namespace sphereword {

// The system font at 18 points, medium weight.
QFont font();
inline double shadowOpacity(double fill)
{
    return 0.45 + 0.45 * fill;
}
// Blur radius in points; the glow's Gaussian spread is half of it.
inline double shadowBlur(double fill)
{
    return 3 + 7 * fill;
}

// Draws `word` centred in a surface of `size` points. An empty word draws nothing.
void draw(QPainter &painter, const QString &word, double fill, QSizeF size, BreathSkin skin);

} // namespace sphereword
