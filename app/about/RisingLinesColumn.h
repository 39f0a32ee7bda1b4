#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

// One column of rows laid out at a window width: a blank at the top, then each row as
// centred text that wraps inside the width if it must. Laid out once, drawn many times.
class RisingLinesColumn {
public:
    static constexpr double topBlank = 62;
    static constexpr double spacing = 16; // between rows, and between two columns
    static constexpr double lineSpacing = 4;

    RisingLinesColumn();
    RisingLinesColumn(const QStringList &rows, double width);
    RisingLinesColumn(RisingLinesColumn &&) noexcept;
    RisingLinesColumn &operator=(RisingLinesColumn &&) noexcept;
    ~RisingLinesColumn();

    double width() const { return width_; }
    double height() const { return height_; }
    int rowCount() const { return int(rows_.size()); }
    // Where the inked lines of one row sit, in column coordinates.
    QList<QRectF> lineRects(int row) const;

    void draw(QPainter &painter) const;

private:
    std::vector<std::unique_ptr<QTextLayout>> rows_;
    double width_ = 0;
    double height_ = topBlank;
};
