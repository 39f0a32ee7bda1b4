#include "app/look/FocusRing.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int gap = 3; // between the control's edge and the ring's outer edge

class FocusRing final : public QWidget {
public:
    FocusRing(QWidget *control, double radius)
        : QWidget(control->parentWidget())
        , control_(control)
        , radius_(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            // A click gives the focus too, but the pointer already shows where it is.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
                follow();
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (isVisible())
                follow();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_ + gap - 1,
                                radius_ + gap - 1);
    }

private:
    void follow()
    {
        setGeometry(control_->geometry().adjusted(-gap, -gap, gap, gap));
        raise();
        show();
    }

    QWidget *control_;
    double radius_;
};

} // namespace

void addFocusRing(QWidget *control, double radius)
{
    if (control->parentWidget())
        new FocusRing(control, radius);
}
