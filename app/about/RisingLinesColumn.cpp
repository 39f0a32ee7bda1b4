#include "app/about/RisingLinesColumn.h"

#include "app/about/RisingLinesText.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

// How many lines `layout` takes at `width`.
int linesAt(QTextLayout &layout, double width)
{
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

// The narrowest width, to a point, at which `layout` takes no more lines than at `width`.
double balancedWidth(QTextLayout &layout, double width)
{
    const int lines = linesAt(layout, width);
    if (lines < 2)
        return width;
    double fits = width;
    double tooNarrow = width / lines;
    while (fits - tooNarrow > 1) {
        const double middle = (fits + tooNarrow) / 2;
        (linesAt(layout, middle) <= lines ? fits : tooNarrow) = middle;
    }
    return std::ceil(fits);
}

} // namespace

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
        y += spacing;
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        // A row that wraps is set as narrow as it can be in as few lines, so its lines come
        // out about even and the last is never a word left on its own.
        const double measure = balancedWidth(*layout, width);
        layout->beginLayout();
        double lineY = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(measure);
            line.setPosition(QPointF((width - measure) / 2, lineY));
            lineY += line.height() + lineSpacing;
        }
        layout->endLayout();
        layout->setPosition(QPointF(0, y));
        y += layout->lineCount() > 0 ? lineY - lineSpacing : 0;
        rows_.push_back(std::move(layout));
    }
    height_ = y;
}

QList<QRectF> RisingLinesColumn::lineRects(int row) const
{
    QList<QRectF> rects;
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
