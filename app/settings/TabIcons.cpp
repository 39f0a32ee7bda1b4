#include "app/settings/TabIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace {

constexpr int side = 32;

QPixmap canvas()
{
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QColor ink()
{
    return QApplication::palette().color(QPalette::WindowText);
}

QPixmap gear()
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QPointF centre(side / 2.0, side / 2.0);
    constexpr int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = i * std::numbers::pi / teeth;
        const double radius = i % 2 == 0 ? 14 : 11;
        const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        i == 0 ? shape.moveTo(point) : shape.lineTo(point);
    }
    shape.closeSubpath();
    shape.addEllipse(centre, 5, 5);
    shape.setFillRule(Qt::OddEvenFill);
    painter.fillPath(shape, ink());
    return pixmap;
}

QPixmap info()
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink(), 2.2));
    painter.drawEllipse(QRectF(3, 3, side - 6, side - 6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink());
    painter.drawEllipse(QRectF(side / 2.0 - 1.8, 8.5, 3.6, 3.6));
    painter.drawRoundedRect(QRectF(side / 2.0 - 1.6, 14, 3.2, 10), 1.2, 1.2);
    return pixmap;
}

} // namespace

QIcon settingsTabIcon()
{
    return QIcon::fromTheme(QStringLiteral("preferences-system"), QIcon(gear()));
}

QIcon aboutTabIcon()
{
    return QIcon::fromTheme(QStringLiteral("help-about"), QIcon(info()));
}
