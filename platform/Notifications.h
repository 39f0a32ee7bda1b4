#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <vector>

namespace platform {

// How a notification is shown, where the defaults do not fit.
struct NotificationOptions {
    // Milliseconds on screen before the server takes it away: -1 is the server's own
    // time-out, 0 keeps it until it is answered.
    int timeoutMs = -1;
    // The application's icon, for a server that finds no installed one by its name.
    QImage icon;
};

// Desktop notifications: one at a time, each new one taking the place of the last. Nothing
// reaches the desktop before the first show().
class Notifications : public QObject {
    Q_OBJECT
public:
    // What activating the notification itself reports as its action.
    static constexpr const char *defaultAction = "default";

    struct Action {
        QString key;
        QString label;
    };

    using Options = NotificationOptions;

    using QObject::QObject;
    ~Notifications() override = default;

    // Asks the desktop to show a notification with these buttons; later answers come as
    // shown(), or failed() when no notification server took it.
    virtual void show(const QString &appName, const QString &summary, const QString &body,
                      const std::vector<Action> &actions, const Options &options = {}) = 0;
    // Takes the notification away if it is still shown.
    virtual void withdraw() = 0;

signals:
    // The server shows it; `withActions` is false when the server cannot show buttons.
    void shown(bool withActions);
    // No server answered, or it refused the notification.
    void failed();
    // The user chose one of the buttons (its key) or the notification itself
    // (defaultAction).
    void actionInvoked(const QString &key);
    // The notification went without an answer: it expired, or its server left the bus.
    void dropped();
};

} // namespace platform
