#include "app/look/ThemeColours.h"

#include "platform/Appearance.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Aims a little above each threshold, so that rounding to 8-bit channels and the
// blending of antialiased edges never take a colour below it.
constexpr double labelContrast = 4.6;
constexpr double markContrast = 3.1;
// The word stands on the cloud, whose particles are darker than its glow here and there:
// its ink keeps well clear of the 3:1 it needs.
constexpr double wordContrast = 5;
// The glow's densest point, at the centre of a full cloud.
constexpr double densestGlow = 0.5;

const Rgb black{0, 0, 0};
const Rgb white{1, 1, 1};

Rgb rgbOf(const QColor &colour)
{
    return {colour.redF(), colour.greenF(), colour.blueF()};
}

// The least step from `from` toward `to` (0 … 1) at which `enough` holds; `to` when none.
Rgb leastToward(const Rgb &from, const Rgb &to, const std::function<bool(const QColor &)> &enough)
{
    if (enough(from.color()))
        return from;
    double low = 0;
    double high = 1;
    for (int step = 0; step < 20; ++step) {
        const double middle = (low + high) / 2;
        (enough(from.mixed(to, middle).color()) ? high : low) = middle;
    }
    return from.mixed(to, high);
}

// The skin's accent darkened, through its deep colour and on toward black, until `enough`.
Rgb darkened(BreathSkin skin, const std::function<bool(const QColor &)> &enough)
{
    const Rgb deep = leastToward(skin.accent(), skin.deep(), enough);
    return enough(deep.color()) ? deep : leastToward(skin.deep(), black, enough);
}

// The skin's accent lightened toward its light colour, then white, until `enough`.
Rgb lightened(BreathSkin skin, const std::function<bool(const QColor &)> &enough)
{
    const Rgb light = leastToward(skin.accent(), skin.light(), enough);
    return enough(light.color()) ? light : leastToward(skin.light(), white, enough);
}

ThemeColours lightColours(BreathSkin skin)
{
    const QColor window = platform::lightPalette().color(QPalette::Window);
    ThemeColours colours;
    colours.onFill = Qt::white;
    const auto labelReads = [&](const QColor &fill) {
        return contrastRatio(colours.onFill, fill) >= labelContrast;
    };
    const Rgb fill = darkened(skin, labelReads);
    colours.fill = fill.color();
    colours.fillHover = fill.mixed(black, 0.1).color();
    colours.fillPressed = fill.mixed(black, 0.22).color();
    // White on it reads, so it stands out from the white fields and the window as well.
    colours.accent = colours.fill;
    colours.onAccent = Qt::white;
    const QColor glow = rgbOf(window).mixed(skin.accent(), densestGlow).color();
    colours.word = leastToward(skin.deep(), black, [&](const QColor &ink) {
                       return contrastRatio(ink, glow) >= wordContrast &&
                              contrastRatio(ink, window) >= wordContrast;
                   }).color();
    colours.wordGlows = false;
    return colours;
}

ThemeColours darkColours(BreathSkin skin)
{
    const QPalette palette = platform::darkPalette();
    const QColor window = palette.color(QPalette::Window);
    const QColor field = palette.color(QPalette::Base);
    ThemeColours colours;
    // The same fill as in the light theme: white on it reads, and it is a step above the
    // dark window.
    colours.onFill = Qt::white;
    const Rgb fill = darkened(skin, [&](const QColor &colour) {
        return contrastRatio(colours.onFill, colour) >= labelContrast;
    });
    colours.fill = fill.color();
    // Hovered and pressed deepen it, as in the light theme: lighter, white would not read.
    colours.fillHover = fill.mixed(black, 0.1).color();
    colours.fillPressed = fill.mixed(black, 0.22).color();
    colours.accent = lightened(skin, [&](const QColor &colour) {
                         return contrastRatio(colour, window) >= markContrast &&
                                contrastRatio(colour, field) >= markContrast;
                     }).color();
    const QColor dimInk = window;
    colours.onAccent =
        contrastRatio(Qt::white, colours.accent) >= labelContrast ? QColor(Qt::white) : dimInk;
    colours.word = Qt::white;
    colours.wordGlows = true;
    return colours;
}

} // namespace

const ThemeColours &themeColours(BreathSkin skin, bool dark)
{
    // Worked out once for each theme and skin: a frame of the cloud asks for the word's.
    static std::array<std::optional<ThemeColours>, 2 * BreathSkin::all().size()> known;
    std::optional<ThemeColours> &colours = known[2 * size_t(BreathSkin::Value(skin)) + dark];
    if (!colours)
        colours = dark ? darkColours(skin) : lightColours(skin);
    return *colours;
}

double relativeLuminance(const QColor &colour)
{
    const auto linear = [](float c) {
        return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
