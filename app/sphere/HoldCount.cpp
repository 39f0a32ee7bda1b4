#include "app/sphere/HoldCount.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>

namespace spherecount {

namespace {

// Below the word's line (18 points high about the centre), with a little air.
constexpr double gapBelowCentre = 14;
constexpr double boxWidth = 40;

} // namespace

QFont font()
{
    return fontFrom(QGuiApplication::font());
}

QFont fontFrom(const QFont &application)
{
    QFont built = application;
    built.setPixelSize(fontPixels);
    built.setWeight(QFont::Normal);
    return built;
}

int secondsLeft(double now, double ends)
{
    const double left = ends - now;
    return left > 0 ? int(std::ceil(left)) : 0;
}

QString text(double now, double ends)
{
    const int left = secondsLeft(now, ends);
    return left > 0 ? QString::number(left) : QString();
}

double boxHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height()) + 2;
}

QRectF box(QSizeF size, double height)
{
    return {size.width() / 2 - boxWidth / 2, size.height() / 2 + gapBelowCentre, boxWidth, height};
}

QRectF bounds(QSizeF size)
{
    return box(size, boxHeight(font()));
}

} // namespace spherecount
