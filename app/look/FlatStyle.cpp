#include "app/look/FlatStyle.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {

constexpr double radius = 6;
constexpr double ringWidth = 2;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

bool showsFocus(const QStyleOption *option)
{
    // Only once the keyboard has moved the focus in this window: a click shows where it
    // went already.
    return option->state.testFlag(QStyle::State_HasFocus) &&
           option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// A control's face: a rounded fill in `fill`, with a hairline edge or, while it has the
// keyboard focus, the 2 px ring in the highlight colour.
void drawFace(QPainter *painter, const QStyleOption *option, const QColor &fill)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(option->rect).adjusted(1, 1, -1, -1);
    const QPalette &palette = option->palette;
    QColor colour = fill;
    if (!option->state.testFlag(QStyle::State_Enabled))
        colour.setAlphaF(0.5f);
    else if (option->state.testFlag(QStyle::State_Sunken))
        colour = colour.lightness() < 128 ? colour.lighter(125) : colour.darker(110);
    else if (option->state.testFlag(QStyle::State_MouseOver))
        colour = colour.lightness() < 128 ? colour.lighter(112) : colour.darker(104);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(face, radius, radius);
    painter->setBrush(Qt::NoBrush);
    if (showsFocus(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), ringWidth));
        painter->drawRoundedRect(face, radius, radius);
    } else {
        painter->setPen(QPen(withAlpha(palette.color(QPalette::WindowText), 0.16), 1));
        painter->drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    painter->restore();
}

// A small chevron, pointing down (or up), in the secondary text colour.
void drawChevron(QPainter *painter, const QRectF &box, const QPalette &palette, bool up,
                 bool enabled)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor colour = palette.color(QPalette::ButtonText);
    colour.setAlphaF(enabled ? 0.7f : 0.3f);
    painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre = box.center();
    // Smaller in a squeezed control, so that the two of a spin box never meet.
    const double half = std::min(3.5, box.width() / 3);
    const double rise = (up ? -1 : 1) * std::min(2.0, box.height() / 5);
    QPainterPath path;
    path.moveTo(centre.x() - half, centre.y() - rise);
    path.lineTo(centre.x(), centre.y() + rise);
    path.lineTo(centre.x() + half, centre.y() - rise);
    painter->drawPath(path);
    painter->restore();
}

// The fill of a control that sits on a card or a window: a step off the card colour.
QColor controlFill(const QPalette &palette)
{
    return palette.color(QPalette::Button);
}

} // namespace

FlatStyle::FlatStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_PanelButtonCommand:
        drawFace(painter, option, controlFill(option->palette));
        return;
    case PE_FrameFocusRect:
        // Buttons, combo boxes and spin boxes show the focus on their face.
        if (qobject_cast<const QAbstractButton *>(widget) && !widget->inherits("QCheckBox"))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FlatStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    if (element == CE_TabBarTabShape) {
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            // The chosen tab on the card colour over a line in the accent; the others bare.
            const bool chosen = tab->state.testFlag(State_Selected);
            const bool hovered = tab->state.testFlag(State_MouseOver);
            if (chosen || hovered) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                const QRectF face = QRectF(tab->rect).adjusted(1, 2, -1, 0);
                QPainterPath shape;
                shape.addRoundedRect(face.adjusted(0, 0, 0, radius), radius, radius);
                painter->setClipRect(face);
                painter->fillPath(shape, chosen
                                             ? tab->palette.color(QPalette::Base)
                                             : withAlpha(tab->palette.color(QPalette::Base), 0.45));
                if (chosen)
                    painter->fillRect(QRectF(face.left(), face.bottom() - 2, face.width(), 2),
                                      tab->palette.color(QPalette::Highlight));
                painter->restore();
            }
            if (showsFocus(option)) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(QPen(tab->palette.color(QPalette::Highlight), ringWidth));
                painter->drawRoundedRect(QRectF(tab->rect).adjusted(2, 3, -2, -3), radius, radius);
                painter->restore();
            }
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void FlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                   QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ComboBox) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            combo && !combo->editable) {
            drawFace(painter, combo, controlFill(combo->palette));
            const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
            drawChevron(painter, arrow, combo->palette, false,
                        combo->state.testFlag(State_Enabled));
            return;
        }
    }
    if (control == CC_SpinBox) {
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
            QStyleOption face(*spin);
            // The field's text sits on the base colour, as any field's does.
            face.state &= ~(State_Sunken | State_MouseOver);
            drawFace(painter, &face, spin->palette.color(QPalette::Base));
            const bool enabled = spin->state.testFlag(State_Enabled);
            drawChevron(painter, subControlRect(CC_SpinBox, spin, SC_SpinBoxUp, widget),
                        spin->palette, true,
                        enabled && spin->stepEnabled.testFlag(QAbstractSpinBox::StepUpEnabled));
            drawChevron(painter, subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget),
                        spin->palette, false,
                        enabled && spin->stepEnabled.testFlag(QAbstractSpinBox::StepDownEnabled));
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
