#include "app/sphere/LineSpans.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int noFrom = INT_MAX;
constexpr int noTo = INT_MIN;

} // namespace

void LineSpans::reset(QSize size)
{
    size_ = size;
    lines_.assign(size_t(std::max(size.height(), 0)), Span{noFrom, noTo});
}

void LineSpans::fill()
{
    std::fill(lines_.begin(), lines_.end(), Span{0, size_.width()});
}

void LineSpans::add(int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, size_.width());
    y0 = std::max(y0, 0);
    y1 = std::min(y1, size_.height());
    if (x0 >= x1)
        return;
    for (int y = y0; y < y1; ++y) {
        Span &line = lines_[size_t(y)];
        line.from = std::min(line.from, x0);
        line.to = std::max(line.to, x1);
    }
}

void LineSpans::addDisc(double cx, double cy, double radius)
{
    if (!(radius > 0))
        return;
    const double radius2 = radius * radius;
    const int top = std::max(int(std::floor(cy - radius)), 0);
    const int bottom = std::min(int(std::ceil(cy + radius)), size_.height());
    for (int y = top; y < bottom; ++y) {
        const double dy = y + 0.5 - cy;
        if (dy * dy >= radius2)
            continue;
        const double half = std::sqrt(radius2 - dy * dy);
        add(int(std::floor(cx - half)), y, int(std::ceil(cx + half)), y + 1);
    }
}

void LineSpans::unite(const LineSpans &other)
{
    const size_t count = std::min(lines_.size(), other.lines_.size());
    for (size_t y = 0; y < count; ++y) {
        lines_[y].from = std::min(lines_[y].from, other.lines_[y].from);
        lines_[y].to = std::max(lines_[y].to, other.lines_[y].to);
    }
}

bool LineSpans::isEmpty() const
{
    return std::none_of(lines_.begin(), lines_.end(),
                        [](const Span &line) { return line.from < line.to; });
}

int LineSpans::rectsInto(std::span<QRect> out) const
{
    if (out.empty())
        return 0;
    const int height = int(lines_.size());
    int count = 0;
    int y = 0;
    while (y < height) {
        if (lines_[size_t(y)].from >= lines_[size_t(y)].to) {
            ++y;
            continue;
        }
        // The last rectangle takes every line left; the others stop where one more line
        // would add more than a thirty-second (and more than a line's worth) of pixels
        // that no span holds: about eighteen rectangles for the cloud, 6 % fewer pixels
        // than twelve bands over it.
        const bool last = count + 1 == int(out.size());
        int from = lines_[size_t(y)].from;
        int to = lines_[size_t(y)].to;
        long long held = to - from;
        int end = y + 1;
        for (; end < height; ++end) {
            const Span &line = lines_[size_t(end)];
            if (line.from >= line.to) {
                if (last)
                    continue;
                break;
            }
            const int wider = std::min(from, line.from);
            const int widerTo = std::max(to, line.to);
            const long long nowHeld = held + (line.to - line.from);
            const long long area = (long long)(widerTo - wider) * (end + 1 - y);
            if (!last && area - nowHeld > std::max<long long>(nowHeld / 32, widerTo - wider))
                break;
            from = wider;
            to = widerTo;
            held = nowHeld;
        }
        // Trailing empty lines taken by the last rectangle are dropped again.
        int bottom = end;
        while (bottom > y && lines_[size_t(bottom - 1)].from >= lines_[size_t(bottom - 1)].to)
            --bottom;
        out[size_t(count++)] = QRect(from, y, to - from, bottom - y);
        if (last)
            break;
        y = end;
    }
    return count;
}
