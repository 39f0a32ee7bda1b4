#include "app/sphere/PhaseWord.h"

#include "app/look/ThemeColours.h"
#include "app/sphere/BreathSphere.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>

namespace sphereword {

namespace {

// Contrast the shade aims for between the word and its densest part: well above the 3:1
// the word must keep, since the shade thins out a point or two beyond the letters.
constexpr double shadeTarget = 10;
// White on a backdrop this far below it needs no shade (a dark window, whatever the glow).
constexpr double readsAlone = 4.5;

// `over` laid on `under` at `opacity`, blended as the surface blends: in encoded sRGB.
QColor over(const QColor &under, const Rgb &top, double opacity)
{
    const auto mix = [&](float a, double b) { return float(a + opacity * (b - a)); };
    return QColor::fromRgbF(mix(under.redF(), top.r), mix(under.greenF(), top.g),
                            mix(under.blueF(), top.b));
}

} // namespace

double luminance(const QColor &colour)
{
    return relativeLuminance(colour);
}

double contrast(double luminanceA, double luminanceB)
{
    return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

Rgb shadeColor(BreathSkin skin)
{
    return skin.deep().mixed({0, 0, 0}, 0.55);
}

double shadeOpacity(double fill, BreathSkin skin, const QColor &backdrop)
{
    // The palest the word may stand on: the window, or the glow's middle over it (the
    // cloud's particles are dimmed near the centre, and paler than the window in no skin).
    const QColor glowing = over(backdrop, skin.accent(), BreathSphere::glowOpacity(fill));
    const QColor palest = luminance(glowing) > luminance(backdrop) ? glowing : backdrop;
    const auto enough = [&](double opacity) {
        return contrast(1, luminance(over(palest, shadeColor(skin), opacity))) >= shadeTarget;
    };
    // White that reads on its own keeps exactly its glow.
    if (contrast(1, luminance(palest)) >= readsAlone)
        return 0;
    // The least shade that does it.
    double low = 0;
    double high = 1;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2;
        (enough(middle) ? high : low) = middle;
    }
    return high;
}

QFont font()
{
    return fontFrom(QGuiApplication::font());
}

QFont fontFrom(const QFont &application)
{
    QFont built = application;
    built.setPixelSize(18);
    built.setWeight(QFont::Medium);
    return built;
}

QRectF bounds(const QString &word, QSizeF size)
{
    return bounds(font(), word, size);
}

QRectF bounds(const QFont &font, const QString &word, QSizeF size)
{
    if (word.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    const QSizeF box(metrics.horizontalAdvance(word) + 2 * margin, metrics.height() + 2 * margin);
    return {QPointF(size.width() / 2 - box.width() / 2, size.height() / 2 - box.height() / 2), box};
}

} // namespace sphereword
