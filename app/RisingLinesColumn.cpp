/*
 * Lays every row out once into a QTextLayout that already carries its position, so draw() only
 * replays them and lineRects() measures the same geometry that is painted.
 */
#include "app/RisingLinesColumn.h"

#include "app/RisingLinesText.h"

#include <QPainter>
#include <QTextLayout>

// These are defined here because the header only declares QTextLayout, and destroying a unique_ptr
// to it needs the full type.
RisingLinesColumn::RisingLinesColumn() = default;
RisingLinesColumn::RisingLinesColumn(RisingLinesColumn &&) noexcept = default;
RisingLinesColumn &RisingLinesColumn::operator=(RisingLinesColumn &&) noexcept = default;
RisingLinesColumn::~RisingLinesColumn() = default;

RisingLinesColumn::RisingLinesColumn(const QStringList &rows, double width)
    : width_(width)
{
    const QFont font = RisingLinesText::font();
    QTextOption option(Qt::AlignHCenter);
    // A row that is still wider than the window wraps inside it, never past its sides.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double y = topBlank;
    for (const QString &text : rows) {
        // The spacing goes before each row, the first included, and none follows the last; whoever
        // stacks two columns adds it. With rows 17 high, the first starts at 62 + 16 = 78 and the
        // second at 78 + 17 + 16 = 111.
        y += spacing;
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        double lineY = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, lineY));
            lineY += line.height() + lineSpacing;
        }
        layout->endLayout();
        layout->setPosition(QPointF(0, y));
        // lineY ends with one lineSpacing too many: two lines of 17 give 42, and the row is 38
        // high.
        y += layout->lineCount() > 0 ? lineY - lineSpacing : 0;
        rows_.push_back(std::move(layout));
    }
    height_ = y;
}

QList<QRectF> RisingLinesColumn::lineRects(int row) const
{
    QList<QRectF> rects;
    // The row must be in range; at() throws otherwise, for a negative number too.
    const QTextLayout &layout = *rows_.at(size_t(row));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        QRectF rect = line.naturalTextRect();
        // The whole line box, as the layout stacks it (its height rounded up).
        rect.setHeight(line.height());
        rects.append(rect.translated(layout.position()));
    }
    return rects;
}

void RisingLinesColumn::draw(QPainter &painter) const
{
    for (const auto &layout : rows_)
        layout->draw(&painter, QPointF());
}
