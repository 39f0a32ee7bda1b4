#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class ApplicationAdaptor;

namespace platform {

// One Nuvel per session. The first owns the session-bus name (the application id) and
// answers org.freedesktop.Application on it; a later launch forwards its wish there.
// Its adaptor (generated from the interface's description) calls the members below by
// their bus names; they answer through the instance's bus context.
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
    // The actions ActivateAction runs; any other name gets an error reply. Set before
    // the event loop runs, which is when calls are answered.
    void offerActions(QStringList actions) { actions_ = std::move(actions); }
    const QStringList &actions() const { return actions_; }

    enum class Answer {
        taken,    // the instance answered
        noneRuns, // nothing holds the name, and the bus did not start Nuvel
        failed,   // no session bus, no answer, an error reply, or Nuvel failed to start
    };
    enum class Start {
        never,    // only a running instance may get the wish
        ifNeeded, // the bus may start the installed Nuvel (its D-Bus service file)
    };
    // Asks whoever holds the name to run `action`, or to activate when it is empty;
    // needs no claim() and no window system. lastError() says why it was not taken.
    Answer forward(const QString &action, Start start = Start::never);
    const QString &lastError() const { return lastError_; }

    QString objectPath() const;

signals:
    void activateRequested();
    void actionRequested(const QString &action);

private:
    friend class ::ApplicationAdaptor;
    // The interface's methods.
    void Activate(const QVariantMap &platformData);
    void Open(const QStringList &uris, const QVariantMap &platformData);
    void ActivateAction(const QString &name, const QVariantList &parameters,
                        const QVariantMap &platformData);

    QString appId_;
    QDBusConnection bus_;
    bool requested_ = false;
    bool offered_ = false; // the application interface is on the bus
    std::optional<QDBusPendingCall> nameRequest_;
    bool owner_ = false;
    QStringList actions_;
    QString lastError_;
};

// WORKAROUND (Qt 6.4): QtDBus registers the QDBusMessage and QDBusError types on their
// first use, from whichever thread gets there first, and its bus thread may meanwhile look
// one up by its id before it is complete ("Trying to construct an instance of an invalid
// type"), which loses the call or reply that carried it. Registering both on the main
// thread before the first connection closes that window.
void registerBusTypes();

} // namespace platform
