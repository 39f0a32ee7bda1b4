#pragma once

#include <QWidget>

class BreathModel;

// The content of the breath panel: the sphere with the phase word during a breath, a
// title and a sentence before and after one, the start/end button and the row with the
// Esc hint and the sound checkbox.
class BreathView final : public QWidget {
    Q_OBJECT
public:
    explicit BreathView(BreathModel &model, QWidget *parent = nullptr);

private:
    BreathModel &model_;
};
