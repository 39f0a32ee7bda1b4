#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <optional>

namespace platform {

// One Nuvel per session. The first owns the session-bus name (the application id) and
// answers org.freedesktop.Application on it; a later launch forwards its wish there.
// Its adaptor's handlers answer through the instance's bus context.
class SingleInstance final : public QObject, public QDBusContext {
    Q_OBJECT
public:
    explicit SingleInstance(QString appId, QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        owner,       // this process holds the name: it is the instance
        anotherRuns, // another process holds it: forward to it and end
        // No session bus, or the bus would not let us take the name: nothing can tell
        // whether another copy runs, so this one runs alone and unreachable (a second
        // launch starts a second Nuvel). Said once on the desktop log.
        unshared,
    };
    // Asks for the name without waiting for the answer, which claim() then takes: the
    // program makes its pieces meanwhile. claim() alone asks and waits.
    void request();
    Claim claim();
    bool owner() const { return owner_; }
    // Asks the running instance to activate, or to run the named action.
    // False when it could not be reached.
    bool forwardActivate();
    bool forwardAction(const QString &action);

    QString objectPath() const;

signals:
    void activateRequested();
    void actionRequested(const QString &action);

private:
    bool forward(const QDBusMessage &call);

    QString appId_;
    QDBusConnection bus_;
    bool requested_ = false;
    bool offered_ = false; // the application interface is on the bus
    std::optional<QDBusPendingCall> nameRequest_;
    bool owner_ = false;
};

} // namespace platform
