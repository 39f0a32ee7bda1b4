#include "app/settings/ToggleSwitch.h"

#include <QPainter>

namespace {
// Room around the track for the keyboard focus ring, clear of it by a point.
constexpr double ringRoom = 3;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track =
        QRectF(rect()).adjusted(ringRoom + 1, ringRoom + 2, -ringRoom - 1, -ringRoom - 2);
    const QPalette &colours = palette();
    // On: the window's selection colour, which is the skin's.
    QColor trackColour =
        isChecked() ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid);
    if (!isEnabled())
        trackColour.setAlphaF(0.4f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        const QRectF ring =
            track.adjusted(-ringRoom + 1, -ringRoom + 1, ringRoom - 1, ringRoom - 1);
        painter.setPen(QPen(colours.color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}
