#include "app/sphere/WordRenderer.h"

#include "app/look/ThemeColours.h"
#include "app/sphere/Canvas.h"
#include "app/sphere/PhaseWord.h"
#include "platform/qt/HighContrast.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using namespace sphereword;

namespace {

// The glow's Gaussian spread runs from 1.5 to 5 points with the fill. Blurring every frame
// would cost more than the whole cloud, so the text is blurred once at eight spreads
// (each 1.19 × the last) and a frame blends the two around its own: a mix of Gaussians
// that close is not told apart from the one between them.
constexpr int levels = 8;
constexpr double narrowest = 1.5;
constexpr double widest = 5;
// The shade that keeps the white word legible on a pale cloud hugs the letters: a narrow
// spread, its coverage boosted so that it is dense right at their edges and gone a couple
// of points out.
constexpr double shadeSpread = 1.5;
constexpr float shadeBoost = 5;

// The word rendered at one scale, with its blurred levels.
struct Rendered {
    QString word;
    QFont font;
    double scale = 0;
    quint64 used = 0;
    QImage text;              // white text, premultiplied, `margin` points around it
    std::vector<float> cover; // the text's coverage, 0 … 1, one value per pixel
    std::array<std::vector<quint8>, levels> glows; // blurred coverage, 0 … 255
    std::vector<quint8> shade;                     // the shade's coverage, 0 … 255
    // Each line's first and one-past-last pixel that any glow level, the shade or the
    // text touches: a frame leaves the others as they are, and need not visit them.
    std::vector<std::pair<int, int>> reach;
    QSizeF textSize; // the word's advance and line height, points
    double ascent = 0;
    QImage frame; // glow and text together, for painters that are not drawn into directly
};

// One box pass along a line: each value becomes the mean of the window of `whole` values
// either side, with the next value on each side weighing `part`. A running sum keeps it
// one addition and one subtraction per value, whatever the width.
void boxLine(float *line, int count, int whole, float part, std::vector<float> &in)
{
    in.assign(line, line + count);
    const auto at = [&](int i) { return i >= 0 && i < count ? in[size_t(i)] : 0.0f; };
    const float norm = 1.0f / (2 * float(whole) + 1 + 2 * part);
    float sum = 0;
    for (int i = -whole; i <= whole; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        line[i] = (sum + part * (at(i - whole - 1) + at(i + whole + 1))) * norm;
        sum += at(i + whole + 1) - at(i - whole);
    }
}

// Three box passes each way approximate a Gaussian of spread `sigma` pixels.
void blur(std::vector<float> &values, int width, int height, double sigma)
{
    const double half = sigma - 0.5;
    if (!(half > 0))
        return;
    const int whole = int(half);
    const float part = float(half - whole);
    std::vector<float> in;
    std::vector<float> column(static_cast<size_t>(height));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxLine(values.data() + size_t(y) * size_t(width), width, whole, part, in);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                column[size_t(y)] = values[size_t(y) * size_t(width) + size_t(x)];
            boxLine(column.data(), height, whole, part, in);
            for (int y = 0; y < height; ++y)
                values[size_t(y) * size_t(width) + size_t(x)] = column[size_t(y)];
        }
    }
}

double spreadOf(int level)
{
    return narrowest * std::pow(widest / narrowest, double(level) / (levels - 1));
}

const std::vector<quint8> &glowAt(Rendered &rendered, int level)
{
    std::vector<quint8> &glow = rendered.glows[size_t(level)];
    if (glow.empty()) {
        std::vector<float> values = rendered.cover;
        blur(values, rendered.text.width(), rendered.text.height(),
             spreadOf(level) * rendered.scale);
        glow.resize(values.size());
        std::transform(values.begin(), values.end(), glow.begin(),
                       [](float v) { return quint8(std::clamp(v * 255 + 0.5f, 0.0f, 255.0f)); });
    }
    return glow;
}

void renderText(Rendered &rendered)
{
    // Shaped once per word, font and scale.
    const QFontMetricsF metrics(rendered.font);
    rendered.textSize = QSizeF(metrics.horizontalAdvance(rendered.word), metrics.height());
    rendered.ascent = metrics.ascent();
    const QSizeF textSize = rendered.textSize;
    const double ascent = rendered.ascent;
    const QSize pixels(int(std::ceil((textSize.width() + 2 * margin) * rendered.scale)),
                       int(std::ceil((textSize.height() + 2 * margin) * rendered.scale)));
    rendered.text = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    rendered.text.fill(Qt::transparent);
    {
        QPainter painter(&rendered.text);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(rendered.scale, rendered.scale);
        painter.setFont(rendered.font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(margin, margin + ascent), rendered.word);
    }
    rendered.cover.resize(size_t(pixels.width()) * size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(rendered.text.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            rendered.cover[size_t(y) * size_t(pixels.width()) + size_t(x)] =
                float(qAlpha(row[x])) / 255;
    }
    for (auto &glow : rendered.glows)
        glow.clear();
    std::vector<float> values = rendered.cover;
    blur(values, pixels.width(), pixels.height(), shadeSpread * rendered.scale);
    rendered.shade.resize(values.size());
    std::transform(values.begin(), values.end(), rendered.shade.begin(), [](float v) {
        return quint8(std::clamp(v * shadeBoost * 255 + 0.5f, 0.0f, 255.0f));
    });
    // Every level now, while the word is new: a frame then allocates nothing.
    for (int level = 0; level < levels; ++level)
        glowAt(rendered, level);
    const int width = pixels.width();
    rendered.reach.assign(size_t(pixels.height()), {0, 0});
    for (int y = 0; y < pixels.height(); ++y) {
        const size_t start = size_t(y) * size_t(width);
        const auto *row = reinterpret_cast<const quint32 *>(rendered.text.constScanLine(y));
        const auto touched = [&](int x) {
            const size_t at = start + size_t(x);
            return row[x] != 0 || rendered.shade[at] != 0 ||
                   std::any_of(rendered.glows.begin(), rendered.glows.end(),
                               [&](const std::vector<quint8> &glow) { return glow[at] != 0; });
        };
        int from = 0;
        while (from < width && !touched(from))
            ++from;
        int to = width;
        while (to > from && !touched(to - 1))
            --to;
        rendered.reach[size_t(y)] = {from, to};
    }
    rendered.frame = QImage();
}

quint32 opaque(const Rgb &colour)
{
    return 0xff000000u | quint32(std::lround(colour.r * 255)) << 16 |
           quint32(std::lround(colour.g * 255)) << 8 | quint32(std::lround(colour.b * 255));
}

// How the word is inked over one backdrop: white in the accent's glow, with a shade where
// white alone would not read, or a dark ink of the skin's colour with neither.
// With high contrast: black or white letters on a full halo of the window's colour.
struct Ink {
    QColor letters;
    bool glows = true;
    double shade = 0;
    std::optional<QColor> halo;
};

Ink inkFor(double fill, BreathSkin skin, const QColor &backdrop, bool highContrast);

// This frame's glow in the accent, the shade over it and the text over both, blended
// over the canvas with the word's top-left pixel at `at`.
SPHERE_AVX2_CLONES void compose(const sphereraster::Canvas &canvas, QPoint at, Rendered &rendered,
                                double fill, BreathSkin skin, const Ink &ink)
{
    const double shade = ink.shade;
    const double position = std::clamp(std::log(shadowBlur(fill) / 2 / narrowest) /
                                           std::log(widest / narrowest) * (levels - 1),
                                       0.0, double(levels - 1));
    const int lower = std::min(int(position), levels - 2);
    const quint32 toUpper = quint32(std::lround((position - lower) * 256));
    const std::vector<quint8> &below = glowAt(rendered, lower);
    const std::vector<quint8> &above = glowAt(rendered, lower + 1);
    const quint32 opacity = ink.glows ? quint32(std::lround(shadowOpacity(fill) * 255)) : 0;
    const quint32 letterColour = ink.letters.rgb() | 0xff000000u;
    const quint32 colour = opaque(skin.accent());
    const quint32 shadeColour =
        ink.halo ? (ink.halo->rgb() | 0xff000000u) : opaque(shadeColor(skin));
    const quint32 shadeOpacity = quint32(std::lround(std::clamp(shade, 0.0, 1.0) * 255));
    // This frame's glow and shade for each coverage level.
    std::array<quint32, 256> glows;
    std::array<quint32, 256> shades;
    for (quint32 level = 0; level < 256; ++level) {
        glows[level] = sphereraster::byteMul(colour, level * opacity / 255);
        shades[level] = sphereraster::byteMul(shadeColour, level * shadeOpacity / 255);
    }
    const int width = rendered.text.width();
    const QRect box(at, rendered.text.size());
    for (const QRect &rect : canvas.clip) {
        const QRect part = rect.intersected(box);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const int ty = y - at.y();
            const auto *text = reinterpret_cast<const quint32 *>(rendered.text.constScanLine(ty));
            quint32 *const out = canvas.bits + y * canvas.stride;
            const size_t start = size_t(ty) * size_t(width);
            // Every pixel alike, without branches, so the compiler turns the line into
            // vector code: where there is no glow, shade or letter, each step leaves the
            // pixel as it is (level 0 is transparent, and blending nothing over a pixel
            // keeps it), and an opaque letter covers whatever lay under it.
            const quint8 *__restrict const low = below.data() + start;
            const quint8 *__restrict const high = above.data() + start;
            const quint8 *__restrict const shadeAt = rendered.shade.data() + start;
            quint32 *__restrict const row = out + at.x();
            const auto [reachFrom, reachTo] = rendered.reach[size_t(ty)];
            const int end = std::min(part.right() + 1 - at.x(), reachTo);
            for (int tx = std::max(part.left() - at.x(), reachFrom); tx < end; ++tx) {
                const quint32 letter = sphereraster::byteMul(letterColour, text[tx] >> 24);
                const quint32 level = (low[tx] * (256 - toUpper) + high[tx] * toUpper) >> 8;
                const quint32 shaded = shades[shadeAt[tx]];
                quint32 word = glows[level];
                word = shaded + sphereraster::byteMul(word, 255 - (shaded >> 24));
                word = letter + sphereraster::byteMul(word, 255 - (letter >> 24));
                row[tx] = word + sphereraster::byteMul(row[tx], 255 - (word >> 24));
            }
        }
    }
}

// Where the word's picture, glow included, has its top-left corner in a surface of `size`
// points.
QPointF topLeftOf(const Rendered &rendered, QSizeF size)
{
    return {size.width() / 2 - rendered.textSize.width() / 2 - margin,
            size.height() / 2 - rendered.textSize.height() / 2 - margin};
}

Ink inkFor(double fill, BreathSkin skin, const QColor &backdrop, bool highContrast)
{
    if (highContrast)
        return {platform::strongestInkOn(backdrop), false, 1, backdrop};
    const ThemeColours &colours = themeColours(skin, backdrop.lightness() < 128);
    if (!colours.wordGlows)
        return {colours.word, false, 0, std::nullopt};
    return {colours.word, true, shadeOpacity(fill, skin, backdrop), std::nullopt};
}

} // namespace

struct WordRenderer::Kept {
    // The word as last drawn at each scale: the two phase words alternate, so a few are
    // kept.
    std::array<Rendered, 4> renderings;
    quint64 uses = 0;
    // The word's font, built again only when the application's font changes: a frame
    // makes no font.
    QFont application;
    QFont font;
    // The device pixels a frame drawn straight into the painter's image may change.
    QRegion clip;

    const QFont &currentFont()
    {
        const QFont current = QGuiApplication::font();
        if (font.pixelSize() != 18 || current != application) {
            application = current;
            font = fontFrom(current);
        }
        return font;
    }

    Rendered &rendering(const QString &word, double scale)
    {
        const QFont &wanted = currentFont();
        ++uses;
        for (Rendered &rendered : renderings)
            if (rendered.scale == scale && rendered.word == word && rendered.font == wanted) {
                rendered.used = uses;
                return rendered;
            }
        Rendered &oldest =
            *std::min_element(renderings.begin(), renderings.end(),
                              [](const Rendered &a, const Rendered &b) { return a.used < b.used; });
        oldest.word = word;
        oldest.font = wanted;
        oldest.scale = scale;
        oldest.used = uses;
        renderText(oldest);
        return oldest;
    }
};

WordRenderer::WordRenderer()
    : kept_(std::make_unique<Kept>())
{
}

WordRenderer::~WordRenderer() = default;
WordRenderer::WordRenderer(WordRenderer &&) noexcept = default;
WordRenderer &WordRenderer::operator=(WordRenderer &&) noexcept = default;

QRectF WordRenderer::bounds(const QString &word, QSizeF size)
{
    return sphereword::bounds(kept_->currentFont(), word, size);
}

void WordRenderer::draw(QPainter &painter, const QString &word, double fill, QSizeF size,
                        BreathSkin skin, const QColor &backdrop, bool highContrast)
{
    if (word.isEmpty())
        return;
    const double upright = sphereraster::uprightScale(painter);
    const double scale = upright > 0 ? upright : 2;
    Rendered &rendered = kept_->rendering(word, scale);
    const Ink ink = inkFor(fill, skin, backdrop, highContrast);

    const QPointF topLeft = topLeftOf(rendered, size);
    if (upright > 0) {
        const QPointF at = sphereraster::devicePoint(painter, topLeft);
        const QPoint pixel(int(std::lround(at.x())), int(std::lround(at.y())));
        if (const auto canvas = sphereraster::directCanvas(painter, kept_->clip)) {
            compose(*canvas, pixel, rendered, fill, skin, ink);
            return;
        }
    }
    if (rendered.frame.size() != rendered.text.size())
        rendered.frame = QImage(rendered.text.size(), QImage::Format_ARGB32_Premultiplied);
    rendered.frame.fill(Qt::transparent);
    QRect whole;
    compose(sphereraster::canvasOf(rendered.frame, whole), {}, rendered, fill, skin, ink);
    if (upright > 0) {
        const QPointF at = sphereraster::devicePoint(painter, topLeft);
        sphereraster::blitAt(painter, rendered.frame,
                             QPoint(int(std::lround(at.x())), int(std::lround(at.y()))));
    } else {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(topLeft, QSizeF(rendered.frame.size()) / scale), rendered.frame);
        painter.restore();
    }
}

void WordRenderer::drawOn(const sphereraster::Canvas &canvas, double scale, const QString &word,
                          double fill, QSizeF size, BreathSkin skin, const QColor &backdrop,
                          bool highContrast)
{
    if (word.isEmpty())
        return;
    Rendered &rendered = kept_->rendering(word, scale);
    const QPointF at = topLeftOf(rendered, size) * scale;
    compose(canvas, QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), rendered, fill,
            skin, inkFor(fill, skin, backdrop, highContrast));
}
