// Writes Nuvel's scalable icon to stdout: the breathing cloud near the top of an inhale,
// held still, in the teal skin, on a soft round backdrop that reads on light and dark
// panels alike. The output is committed as data/icons/org.nuvel.Nuvel.svg; regenerate with
//     build/tests/icon_svg > data/icons/org.nuvel.Nuvel.svg
// Coordinates are rounded to one decimal to keep the file small.
#include "app/core/BreathSkin.h"
#include "app/sphere/BreathSphere.h"

#include <QString>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The icon's canvas and how much of it the cloud takes: the sphere's reach shrunk a
// little so the outermost particles stay on the backdrop.
constexpr double canvas = 256;
constexpr double centre = canvas / 2;
constexpr double backdropRadius = 124;
constexpr double cloudScale = 0.98;
// The panel shows the cloud some 230 points wide; an icon is mostly seen at 48 pixels or
// less, where particles of one or two points vanish. They are drawn larger and stronger.
constexpr double particleScale = 2.0;
constexpr double opacityBoost = 1.7;
constexpr double glowBoost = 1.5;

// A number with at most `decimals` decimals and no trailing zeros, in the C locale.
QString num(double value, int decimals = 1)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == u"-0" ? QStringLiteral("0") : text;
}

QString hex(const Rgb &colour)
{
    return colour.color().name(QColor::HexRgb);
}

} // namespace

int main()
{
    const BreathSkin skin(BreathSkin::teal);
    // 3.4 s into a 4 s inhale: nearly full, with the slowest particles still catching up,
    // so the arms show their trailing spread.
    BreathSphere::Sample sample;
    sample.span = 4;
    sample.elapsed = 3.4;
    sample.inhaling = true;
    sample.fill = 0.5 - 0.5 * std::cos(std::numbers::pi * sample.elapsed / sample.span);
    // Any fixed moment of the motion clock gives the same icon on every run.
    constexpr double clock = 40;

    const double side = 2 * BreathSphere::reach;
    const auto discs = BreathSphere::discs(sample, clock, QSizeF(side, side), skin);
    const double glowRadius = BreathSphere::glowRadius(sample.fill) * cloudScale;
    const auto place = [](double v) { return centre + (v - BreathSphere::reach) * cloudScale; };

    QTextStream out(stdout);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << canvas << "\" height=\""
        << canvas << "\" viewBox=\"0 0 " << canvas << ' ' << canvas << "\">\n"
        << "<defs>\n"
        // Backdrop: deep teal darkening toward its edge, with a faint light rim so it
        // separates from a dark panel too.
        << "<radialGradient id=\"b\"><stop offset=\"0\" stop-color=\"#164a50\"/>"
        << "<stop offset=\"1\" stop-color=\"#0b262a\"/></radialGradient>\n"
        // Glow: the accent at full strength within 4 points of the centre, fading linearly
        // to nothing at the glow's radius, as the sphere paints it.
        << "<radialGradient id=\"g\"><stop offset=\"" << num(4 / glowRadius, 3)
        << "\" stop-color=\"" << hex(skin.accent()) << "\" stop-opacity=\""
        << num(std::min(BreathSphere::glowOpacity(sample.fill) * glowBoost, 1.0), 2)
        << "\"/><stop offset=\"1\" stop-color=\"" << hex(skin.accent())
        << "\" stop-opacity=\"0\"/></radialGradient>\n"
        << "</defs>\n"
        << "<circle cx=\"" << centre << "\" cy=\"" << centre << "\" r=\"" << backdropRadius
        << "\" fill=\"url(#b)\" stroke=\"" << hex(skin.light())
        << "\" stroke-opacity=\".35\" stroke-width=\"2\"/>\n"
        << "<circle cx=\"" << centre << "\" cy=\"" << centre << "\" r=\"" << num(glowRadius)
        << "\" fill=\"url(#g)\"/>\n";
    for (const BreathSphere::Disc &disc : discs) {
        const double radius = disc.diameter / 2 * cloudScale * particleScale;
        const double opacity = std::min(disc.opacity * opacityBoost, 1.0);
        // Too faint or too small to leave a mark even at large sizes.
        if (opacity < 0.02 || radius < 0.05)
            continue;
        out << "<circle cx=\"" << num(place(disc.x)) << "\" cy=\"" << num(place(disc.y))
            << "\" r=\"" << num(radius) << "\" fill=\"" << hex(disc.colour) << "\" fill-opacity=\""
            << num(opacity, 2) << "\"/>\n";
    }
    out << "</svg>\n";
    return 0;
}
