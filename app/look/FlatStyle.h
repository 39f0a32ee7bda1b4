#pragma once

#include <QProxyStyle>

// Fusion with Nuvel's own flat controls: combo boxes, spin boxes and plain push buttons
// drawn as the settings cards are (a rounded fill with a hairline edge, no gradient),
// tabs whose chosen one stands on the card colour over a line in the accent, and a 2 px
// keyboard focus ring in the palette's highlight, which the windows set to their skin's
// accent. Everything else is Fusion's.
class FlatStyle final : public QProxyStyle {
    Q_OBJECT
public:
    FlatStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
};
