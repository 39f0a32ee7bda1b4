#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <map>

class QTimer;

namespace platform {

class QtMainQueue final : public QObject, public MainQueue {
    Q_OBJECT
public:
    explicit QtMainQueue(QObject *parent = nullptr);

    double now() const override;
    double monotonicNow() const override;
    Ticket post(double delaySeconds, Job job) override;
    void cancel(Ticket ticket) override;

private:
    Ticket nextTicket_ = 1;
    std::map<Ticket, QTimer *> pending_;
};

} // namespace platform
