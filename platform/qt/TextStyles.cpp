#include "platform/qt/TextStyles.h"

#include "platform/qt/HighContrast.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace platform {

namespace {

// Only the size and the weight are set: the family stays unset, so a widget given this font
// keeps following the application's family (the desktop's, which may come after launch).
QFont scaled(double factor, QFont::Weight weight = QFont::Normal)
{
    const double appSize = QApplication::font().pointSizeF();
    const double base = appSize > 0 ? appSize : 10.0;
    QFont result;
    result.setPointSizeF(base * factor);
    result.setWeight(weight);
    return result;
}

// Keeps a widget's foreground level right when its palette changes (light ↔ dark).
class ForegroundKeeper final : public QObject {
public:
    ForegroundKeeper(QWidget *widget, Foreground level)
        : QObject(widget)
        , level_(level)
    {
        widget->installEventFilter(this);
        apply(widget);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange && !applying_)
            apply(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void apply(QWidget *widget)
    {
        applying_ = true;
        const QPalette inherited = widget->parentWidget() ? widget->parentWidget()->palette()
                                                          : QApplication::palette(widget);
        const QColor colour =
            level_ == Foreground::secondary ? secondaryText(inherited) : tertiaryText(inherited);
        // Only the text roles are the widget's own; the rest keeps following its window,
        // whose changes come back here as palette changes.
        QPalette own;
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            own.setColor(role, colour);
        widget->setPalette(own);
        applying_ = false;
    }

    Foreground level_;
    bool applying_ = false;
};

} // namespace

QFont font(TextStyle style)
{
    switch (style) {
    case TextStyle::title2:
        return scaled(1.6, QFont::DemiBold);
    case TextStyle::headline:
        return scaled(1.0, QFont::DemiBold);
    case TextStyle::body:
        return scaled(1.0);
    case TextStyle::callout:
        return scaled(0.95);
    case TextStyle::subheadline:
        return scaled(0.9);
    case TextStyle::caption:
        return scaled(0.85);
    case TextStyle::monospacedBody: {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(scaled(1.0).pointSizeF());
        return mono;
    }
    }
    return scaled(1.0);
}

QColor secondaryText(const QPalette &palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    if (isHighContrast(palette))
        return colour;
    colour.setAlphaF(0.62f);
    return colour;
}

QColor tertiaryText(const QPalette &palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    if (isHighContrast(palette))
        return colour;
    colour.setAlphaF(0.42f);
    return colour;
}

void style(QWidget *widget, TextStyle textStyle, Foreground foreground)
{
    widget->setFont(font(textStyle));
    if (foreground != Foreground::primary)
        new ForegroundKeeper(widget, foreground);
}

} // namespace platform
