#include "app/NuvelAppTrayIcon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

class TrayLabelEngine final : public QIconEngine {
public:
    explicit TrayLabelEngine(QString text)
        : text_(std::move(text))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        if (text_.isEmpty() || rect.isEmpty())
            return;
        QFont font;
        font.setWeight(QFont::DemiBold);
        font.setPixelSize(100);
        // Scale the type so the text spans the square's width, but never taller than
        // about half of it: "澄息" gets large glyphs, "Exhale" smaller ones.
        const QFontMetricsF reference(font);
        const double widthScale = rect.width() * 0.96 / reference.horizontalAdvance(text_);
        const double heightScale = rect.height() * 0.56 / reference.height();
        font.setPixelSize(std::max(1, int(100 * std::min(widthScale, heightScale))));

        QPainterPath path;
        const QFontMetricsF metrics(font);
        const QPointF origin(rect.center().x() + 0.5 - metrics.horizontalAdvance(text_) / 2,
                             rect.center().y() + 0.5 + (metrics.ascent() - metrics.descent()) / 2);
        path.addText(origin, font, text_);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Panels come light and dark: light type with a soft dark rim reads on both.
        painter->setPen(QPen(QColor(0, 0, 0, 110), std::max(1.0, font.pixelSize() / 7.0),
                             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xf7, 0xf7, 0xf7));
        painter->drawPath(path);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `pixels` is already multiplied by the scale; the text is laid out in points.
    QPixmap scaledPixmap(const QSize &pixels, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), (QSizeF(pixels) / scale).toSize()), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // Sizes a StatusNotifierItem host is sent; XEmbed trays ask for their own.
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QIconEngine *clone() const override { return new TrayLabelEngine(text_); }
    QString key() const override { return QStringLiteral("NuvelTrayLabel"); }

private:
    QString text_;
};

} // namespace

QIcon trayLabelIcon(const QString &text)
{
    return QIcon(new TrayLabelEngine(text));
}
