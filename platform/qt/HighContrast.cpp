#include "platform/qt/HighContrast.h"

#include <cmath>
#include <utility>

namespace platform {

namespace {

double luminance(const QColor &colour)
{
    const auto linear = [](float c) {
        return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

QColor strongestInkOn(const QColor &background)
{
    // Contrast ratios (L1 + 0.05) / (L2 + 0.05) against white (L = 1) and black (L = 0).
    const double l = luminance(background);
    return (1.05 / (l + 0.05)) > ((l + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

QPalette highContrast(QPalette palette)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> roles[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::PlaceholderText, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::BrightText, QPalette::Window},
    };
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto &[text, background] : roles)
            palette.setColor(group, text, strongestInkOn(palette.color(group, background)));
    }
    return palette;
}

bool isHighContrast(const QPalette &palette)
{
    // No theme's own palette draws its placeholders in the full text colour.
    const QColor text = palette.color(QPalette::WindowText);
    return (text == Qt::black || text == Qt::white) &&
           palette.color(QPalette::PlaceholderText) == palette.color(QPalette::Text) &&
           palette.color(QPalette::Text) == strongestInkOn(palette.color(QPalette::Base));
}

} // namespace platform
