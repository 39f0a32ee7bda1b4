#pragma once

#include <QObject>

class BreathModel;

namespace platform {
class IdleInhibitor;
}

// Keeps the screen awake from a breath's first phase until it ends or halts, saying why in
// the model's language; what it holds when it ends (the program quits) is let go.
class ScreenAwake final : public QObject {
    Q_OBJECT
public:
    ScreenAwake(BreathModel &model, platform::IdleInhibitor &inhibitor, QObject *parent = nullptr);
    ~ScreenAwake() override;

private:
    void follow();

    BreathModel &model_;
    platform::IdleInhibitor &inhibitor_;
    bool holding_ = false;
};
