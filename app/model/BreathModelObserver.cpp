#include "app/model/BreathModelObserver.h"

#include "app/model/BreathModel.h"

BreathModelObserver::BreathModelObserver(BreathModel &model, QObject *owner,
                                         std::function<void()> refresh)
    : QObject(owner)
    , refresh_(std::move(refresh))
{
    connect(&model, &BreathModel::willChange, this, &BreathModelObserver::schedule);
}

void BreathModelObserver::schedule()
{
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            refresh_();
        },
        Qt::QueuedConnection);
}
