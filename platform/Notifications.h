#pragma once

#include <QObject>
#include <QString>
#include <vector>

namespace platform {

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

    using QObject::QObject;
    ~Notifications() override = default;

    // Asks the desktop to show a notification with these buttons; later answers come as
    // shown(), or failed() when no notification server took it.
    virtual void show(const QString &appName, const QString &summary, const QString &body,
                      const std::vector<Action> &actions) = 0;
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
};

} // namespace platform
