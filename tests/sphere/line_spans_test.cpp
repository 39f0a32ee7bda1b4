#include "app/sphere/LineSpans.h"

#include <QRegion>
#include <array>
#include <gtest/gtest.h>
#include <span>
#include <vector>

namespace {

struct Box {
    int x0, y0, x1, y1;
};

// The rectangles a set of spans is handed out as: sorted from the top, not overlapping,
// inside the image, and holding every pixel that was added.
void expectCovered(const LineSpans &spans, QSize size, const std::vector<Box> &added,
                   std::span<QRect> rects, int &count)
{
    count = spans.rectsInto(rects);
    ASSERT_LE(count, int(rects.size()));
    QRegion covered;
    for (int i = 0; i < count; ++i) {
        const QRect &rect = rects[size_t(i)];
        EXPECT_FALSE(rect.isEmpty()) << i;
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(rect)) << i;
        if (i > 0) {
            EXPECT_GT(rect.top(), rects[size_t(i - 1)].bottom()) << i;
        }
        covered += rect;
    }
    for (const Box &box : added) {
        const QRect want = QRect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0)
                               .intersected(QRect(QPoint(0, 0), size));
        EXPECT_EQ(QRegion(want).subtracted(covered), QRegion()) << box.x0 << "," << box.y0;
    }
}

// Boxes far apart on separate lines stay apart; boxes cut by the image edge are cut; a
// cap of rectangles smaller than the groups makes the last one take what is left.
TEST(LineSpans, RectanglesCoverEveryAddedPixelAndNoMore)
{
    const QSize size(100, 80);
    struct Case {
        const char *name;
        std::vector<Box> boxes;
        size_t cap;
        int rects;  // expected count, -1: any
        int pixels; // expected area of the rectangles, -1: any
    } cases[] = {
        {"nothing", {}, 8, 0, 0},
        {"one box", {{10, 10, 20, 15}}, 8, 1, 50},
        {"two bands", {{10, 5, 20, 10}, {50, 40, 60, 42}}, 8, 2, 70},
        {"cut at the edges", {{-5, -5, 5, 5}, {95, 75, 120, 90}}, 8, 2, 50},
        {"two apart, one rectangle", {{10, 5, 20, 10}, {50, 40, 60, 42}}, 1, 1, 50 * 37},
        {"side by side on a line", {{0, 0, 10, 4}, {90, 0, 100, 4}}, 8, 1, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LineSpans spans;
        spans.reset(size);
        for (const Box &box : c.boxes)
            spans.add(box.x0, box.y0, box.x1, box.y1);
        EXPECT_EQ(spans.isEmpty(), c.boxes.empty());
        std::vector<QRect> rects(c.cap);
        int count = 0;
        expectCovered(spans, size, c.boxes, rects, count);
        if (c.rects >= 0) {
            EXPECT_EQ(count, c.rects);
        }
        int area = 0;
        for (int i = 0; i < count; ++i)
            area += rects[size_t(i)].width() * rects[size_t(i)].height();
        if (c.pixels >= 0) {
            EXPECT_EQ(area, c.pixels);
        }
    }
}

// A disc is held as the glow's rows reach: each line from the floor of its left edge to
// the ceiling of its right edge at the line's middle; the rectangles hug it, wasting
// little, and reset() empties what fill() and unite() put in.
TEST(LineSpans, ADiscIsHeldLineByLineAndTheRectanglesHugIt)
{
    const QSize size(488, 488);
    LineSpans spans;
    spans.reset(size);
    spans.addDisc(244, 244, 188);
    std::array<QRect, 32> rects;
    const int count = spans.rectsInto(rects);
    QRegion covered;
    long long area = 0;
    for (int i = 0; i < count; ++i) {
        covered += rects[size_t(i)];
        area += rects[size_t(i)].width() * rects[size_t(i)].height();
    }
    for (int y = 56; y < 432; ++y) {
        const double dy = y + 0.5 - 244;
        const double half = std::sqrt(188.0 * 188.0 - dy * dy);
        const QRect line(int(std::floor(244 - half)), y,
                         int(std::ceil(244 + half)) - int(std::floor(244 - half)), 1);
        ASSERT_EQ(QRegion(line).subtracted(covered), QRegion()) << y;
    }
    EXPECT_FALSE(covered.contains(QPoint(244, 55)));
    EXPECT_LT(double(area), 1.15 * M_PI * 188 * 188);

    LineSpans other;
    other.reset(size);
    other.fill();
    spans.unite(other);
    ASSERT_EQ(spans.rectsInto(rects), 1);
    EXPECT_EQ(rects[0], QRect(QPoint(0, 0), size));
    spans.reset(size);
    EXPECT_TRUE(spans.isEmpty());
    EXPECT_EQ(spans.rectsInto(rects), 0);
}

} // namespace
