#include "app/settings/SettingsGroup.h"

#include "platform/qt/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int inset = 12;
} // namespace

SettingsGroup::SettingsGroup(QWidget *parent)
    : QWidget(parent)
    , rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(inset, 6, inset, 6);
    rows_->setSpacing(0);
}

void SettingsGroup::addRow(QLabel *label, QWidget *control)
{
    // A point between two rows for the separator.
    if (rows_->count() > 0)
        rows_->addSpacing(1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(label);
    row->addStretch();
    row->addWidget(control, 0, Qt::AlignVCenter);
    rows_->addLayout(row);
    if (rows_->count() > 1)
        separatedRows_.push_back(row);
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}

void SettingsGroup::addWideRow(QWidget *content)
{
    rows_->addWidget(content);
}

void SettingsGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(card, palette().color(QPalette::Base));
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(card);
    // A hairline above each row but the first, from the labels' edge to the card's.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.1f);
    for (const QLayout *row : separatedRows_) {
        const int y = row->geometry().top() - 1;
        painter.fillRect(QRect(inset, y, width() - inset, 1), line);
    }
}

QLabel *settingsFooterLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setContentsMargins(inset, 4, inset, 0);
    platform::style(label, platform::TextStyle::caption, platform::Foreground::secondary);
    return label;
}
