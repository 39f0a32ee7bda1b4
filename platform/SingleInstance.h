#pragma once

#include <QObject>
#include <QString>

namespace platform {

// One Nuvel per session. The first owns the session-bus name (the application id) and
// answers org.freedesktop.Application on it; a later launch forwards its wish there.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString appId, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the instance (also when there is no session bus,
    // so there is nothing to share with).
    bool claim();
    // Asks the running instance to activate, or to run the named action.
    // False when it could not be reached.
    bool forwardActivate();
    bool forwardAction(const QString &action);

    QString objectPath() const;

signals:
    void activateRequested();
    void actionRequested(const QString &action);

private:
    QString appId_;
    bool owner_ = false;
};

} // namespace platform
