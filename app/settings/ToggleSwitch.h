#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a knob, in the palette's highlight when on, and
// room around it for its focus ring.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {44, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
