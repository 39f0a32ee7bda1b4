#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <algorithm>
#include <cstdlib>

// How far two pictures of the same size are apart: the largest difference of any channel
// of any pixel, the mean difference over all channels, and how many pixels have a
// channel more than 8 levels off.
struct ImageDifference {
    int largest = 0;
    double mean = 0;
    int over8 = 0;
};

inline ImageDifference compareImages(const QImage &a, const QImage &b)
{
    ImageDifference result;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            int largest = 0;
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                qAlpha(p) - qAlpha(q)}) {
                largest = std::max(largest, std::abs(d));
                total += std::abs(d);
            }
            result.largest = std::max(result.largest, largest);
            result.over8 += largest > 8;
        }
    }
    result.mean = total / (4.0 * a.width() * a.height());
    return result;
}

// The smallest rectangle holding every pixel of `area` that differs between two shots.
inline QRect changedArea(const QImage &before, const QImage &after, const QRect &area)
{
    QRect changed;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// The bands of rows in `area` that hold something drawn on its background (its most
// common colour): a menu's lines of text, its separators. Each band is as wide as `area`.
inline QList<QRect> inkBands(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    const QColor ground(most);
    const auto inked = [&](int y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) >
                60)
                return true;
        }
        return false;
    };
    QList<QRect> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (!inked(y))
            continue;
        if (!bands.isEmpty() && bands.back().bottom() == y - 1)
            bands.back().setBottom(y);
        else
            bands.append(QRect(area.left(), y, area.width(), 1));
    }
    return bands;
}
