#include "app/settings/SkinPicker.h"

#include "app/core/Language.h"
#include "app/model/BreathModel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

class Swatch final : public QAbstractButton {
public:
    Swatch(BreathModel &model, BreathSkin skin, QWidget *parent)
        : QAbstractButton(parent)
        , model_(model)
        , skin_(skin)
    {
        // The 22-point item plus room around it for the keyboard focus ring.
        setFixedSize(item + 2 * focusMargin, item + 2 * focusMargin);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Checkable and exclusive: assistive technology reads the row as radio buttons
        // with the chosen skin checked.
        setCheckable(true);
        setAutoExclusive(true);
        setAccessibleName(skin.name(false));
    }

    static constexpr int item = 22;
    static constexpr int focusMargin = 3;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            // A rounded square in the focus colour, so that it is never taken for the
            // round selection ring in the text colour.
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        painter.translate(focusMargin, focusMargin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(skin_.accent().color());
        painter.drawEllipse(QRectF(3, 3, 16, 16));
        if (model_.settings().skin() == skin_) {
            // A 1.5-point ring inside the 22-point item: outer edge on the item's circle.
            painter.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(0.75, 0.75, 20.5, 20.5));
        }
    }

private:
    BreathModel &model_;
    BreathSkin skin_;
};

} // namespace

SkinPicker::SkinPicker(BreathModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // 8 points between the items, less the focus margins on either side of them.
    layout->setSpacing(8 - 2 * Swatch::focusMargin);
    for (const BreathSkin::Value value : BreathSkin::all()) {
        auto *swatch = new Swatch(model_, value, this);
        // Toggled, not clicked: the accessibility Toggle action and the arrow keys of an
        // exclusive row check a swatch without clicking it.
        connect(swatch, &QAbstractButton::toggled, this, [this, value](bool checked) {
            if (checked)
                model_.settings().setSkin(value);
        });
        layout->addWidget(swatch, 0, Qt::AlignVCenter);
        swatches_.push_back(swatch);
    }
    refresh();
}

void SkinPicker::refresh()
{
    const bool chinese = model_.chinese();
    for (size_t i = 0; i < swatches_.size(); ++i) {
        const BreathSkin skin(BreathSkin::all()[i]);
        swatches_[i]->setToolTip(skin.name(chinese));
        swatches_[i]->setAccessibleName(skin.name(chinese));
        const QSignalBlocker quiet(swatches_[i]);
        swatches_[i]->setChecked(model_.settings().skin() == skin);
        swatches_[i]->update();
    }
}

QAbstractButton *SkinPicker::swatch(BreathSkin skin) const
{
    return swatches_[size_t(BreathSkin::Value(skin))];
}
