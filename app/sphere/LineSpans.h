#pragma once

#include <QRect>
#include <QSize>
#include <span>
#include <vector>

// The pixels of an image that a frame must draw again, kept as one span per line (the
// hull of all that was added to the line), and handed out as a few rectangles of whole
// lines that cover them: sorted from the top and not overlapping, as a canvas's clip and
// the X server's put requests take them. Storage is made only when the size changes.
class LineSpans {
public:
    // Empties every line of an image of `size`.
    void reset(QSize size);
    // Every pixel of the image.
    void fill();
    // Pixels x0 … x1 − 1 of lines y0 … y1 − 1, cut to the image.
    void add(int x0, int y0, int x1, int y1);
    // What a circle of `radius` pixels about (cx, cy) touches on each line: from the floor
    // of its left edge to the ceiling of its right edge at the line's middle.
    void addDisc(double cx, double cy, double radius);
    // Everything `other` (of the same size) holds.
    void unite(const LineSpans &other);
    bool isEmpty() const;

    // Covers the spans with at most out.size() rectangles, merging neighbouring lines
    // while that adds only a few pixels more; answers how many it wrote.
    int rectsInto(std::span<QRect> out) const;

private:
    struct Span {
        int from;
        int to; // one past the last; from >= to is empty
    };
    QSize size_;
    std::vector<Span> lines_;
};
