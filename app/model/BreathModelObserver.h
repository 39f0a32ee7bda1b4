#pragma once

#include <QObject>
#include <functional>

class BreathModel;

// Lets a view follow the model: after any number of changes in one turn of the main
// loop, `refresh` runs once, on the next turn, when every new value is in place.
class BreathModelObserver final : public QObject {
    Q_OBJECT
public:
    BreathModelObserver(BreathModel &model, QObject *owner, std::function<void()> refresh);

private:
    void schedule();

    std::function<void()> refresh_;
    bool pending_ = false;
};
