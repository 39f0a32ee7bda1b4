// Sends one reminder the way Nuvel does, through the session's notification server, at
// once rather than after its interval; prints "shown" once the server took it (or
// "failed") and stays until it is ended. scripts/reminder-shots.sh draws it.
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/BreathReminder.h"
#include "platform/MainQueue.h"
#include "platform/SessionState.h"
#include "platform/dbus/DBusNotifications.h"
#include "platform/linux/LinuxServices.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <set>

namespace {

// Runs the first delayed job at once and drops the others: one reminder, no more.
class OneReminderQueue final : public platform::MainQueue {
public:
    double now() const override { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; }
    double monotonicNow() const override { return double(clock_.elapsed()) / 1000; }
    double steadyNow() const override { return now(); }
    Ticket post(double delaySeconds, Job job) override
    {
        const Ticket ticket = next_++;
        if (delaySeconds > 0 && delayed_++ > 0)
            return ticket;
        QTimer::singleShot(0, [this, ticket, job = std::move(job)] {
            if (!cancelled_.contains(ticket))
                job();
        });
        return ticket;
    }
    void cancel(Ticket ticket) override { cancelled_.insert(ticket); }

private:
    QElapsedTimer clock_ = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    Ticket next_ = 1;
    int delayed_ = 0;
    std::set<Ticket> cancelled_;
};

// A user at an ordinary window.
class Present final : public platform::SessionState {
public:
    void askLocked(QObject *, std::function<void(bool)> answer) const override { answer(false); }
    std::optional<double> idleSeconds() const override { return 0.0; }
    bool fullScreenActive() const override { return false; }
};

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const platform::LinuxServices session;
    const platform::Services services = session.services();
    BreathHotKey hotKey(services.hotKeys, services.mainQueue, services.keyboardLayout);
    BreathModel model(hotKey, breathServices(services));
    if (model.settings().remindMinutes() == 0)
        model.settings().setRemindMinutes(30);
    OneReminderQueue queue;
    platform::DBusNotifications notifications;
    Present present;
    BreathReminder reminder(model, queue, notifications, present);
    QObject::connect(&notifications, &platform::Notifications::shown, [] { say("shown"); });
    QObject::connect(&notifications, &platform::Notifications::failed, [] {
        say("failed");
        QCoreApplication::exit(1);
    });
    return app.exec();
}
