#include "app/BreathViewSphereWord.h"

#include "app/BreathViewSphereRaster.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace sphereword {

namespace {

// Room around the text for the widest glow: three spreads of its largest blur.
constexpr double margin = 16;

// The word rendered once at a scale; only its glow changes from frame to frame.
struct Rendered {
    QString word;
    QFont font;
    double scale = 0;
    QImage text;              // white text, premultiplied, `margin` points around it
    std::vector<float> cover; // the text's coverage, 0 … 1, one value per pixel
    QImage frame;             // glow and text together, rebuilt every frame
};

// A box blur of width 2 × (whole + part) + 1 along one line: `whole` full taps each side
// and a partial tap of weight `part` beyond them, so the width grows smoothly.
void boxLine(float *line, int count, int whole, float part, std::vector<double> &sums)
{
    sums.assign(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        sums[size_t(i) + 1] = sums[size_t(i)] + line[i];
    const auto at = [&](int i) { return i >= 0 && i < count ? double(line[i]) : 0.0; };
    const auto window = [&](int from, int to) {
        from = std::max(from, 0);
        to = std::min(to, count - 1);
        return to < from ? 0.0 : sums[size_t(to) + 1] - sums[size_t(from)];
    };
    const double norm = 1.0 / (2 * whole + 1 + 2 * double(part));
    std::vector<float> out(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = float(
            (window(i - whole, i + whole) + part * (at(i - whole - 1) + at(i + whole + 1))) * norm);
    std::copy(out.begin(), out.end(), line);
}

// Three box passes each way approximate a Gaussian of spread `sigma` pixels.
void blur(std::vector<float> &values, int width, int height, double sigma)
{
    const double half = sigma - 0.5;
    if (!(half > 0))
        return;
    const int whole = int(half);
    const float part = float(half - whole);
    std::vector<double> sums;
    std::vector<float> column(static_cast<size_t>(height));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxLine(values.data() + size_t(y) * size_t(width), width, whole, part, sums);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                column[size_t(y)] = values[size_t(y) * size_t(width) + size_t(x)];
            boxLine(column.data(), height, whole, part, sums);
            for (int y = 0; y < height; ++y)
                values[size_t(y) * size_t(width) + size_t(x)] = column[size_t(y)];
        }
    }
}

void renderText(Rendered &rendered, QSizeF textSize, double ascent)
{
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
    rendered.frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
}

// The glow of this frame, with the text over it.
void compose(Rendered &rendered, double fill, const Rgb &accent)
{
    const int width = rendered.text.width();
    const int height = rendered.text.height();
    std::vector<float> glow = rendered.cover;
    blur(glow, width, height, shadowBlur(fill) / 2 * rendered.scale);
    const float opacity = float(shadowOpacity(fill));
    const float red = float(accent.r) * 255;
    const float green = float(accent.g) * 255;
    const float blue = float(accent.b) * 255;
    for (int y = 0; y < height; ++y) {
        const auto *text = reinterpret_cast<const quint32 *>(rendered.text.constScanLine(y));
        auto *out = reinterpret_cast<quint32 *>(rendered.frame.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float g = glow[size_t(y) * size_t(width) + size_t(x)] * opacity;
            const float keep = 1 - float(qAlpha(text[x])) / 255;
            const auto channel = [&](int shift, float source) {
                return quint32(std::min(255.0f, float((text[x] >> shift) & 0xff) +
                                                    source * g * keep + 0.5f))
                       << shift;
            };
            out[x] = channel(24, 255) | channel(16, red) | channel(8, green) | channel(0, blue);
        }
    }
}

} // namespace

QFont font()
{
    QFont result = QGuiApplication::font();
    result.setPixelSize(18);
    result.setWeight(QFont::Medium);
    return result;
}

void draw(QPainter &painter, const QString &word, double fill, QSizeF size, BreathSkin skin)
{
    if (word.isEmpty())
        return;
    const double upright = sphereraster::uprightScale(painter);
    const double scale = upright > 0 ? upright : 2;
    static Rendered rendered;
    const QFont wordFont = font();
    const QFontMetricsF metrics(wordFont);
    const QSizeF textSize(metrics.horizontalAdvance(word), metrics.height());
    if (rendered.word != word || rendered.font != wordFont || rendered.scale != scale) {
        rendered.word = word;
        rendered.font = wordFont;
        rendered.scale = scale;
        renderText(rendered, textSize, metrics.ascent());
    }
    compose(rendered, fill, skin.accent());

    const QPointF topLeft(size.width() / 2 - textSize.width() / 2 - margin,
                          size.height() / 2 - textSize.height() / 2 - margin);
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

} // namespace sphereword
