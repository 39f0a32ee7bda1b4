#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a knob, in the palette's highlight when on.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
