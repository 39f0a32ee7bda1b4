#pragma once

#include <QDBusVariant>
#include <QObject>

namespace platform {

// The desktop's switch for event sounds (GNOME's `event-sounds`, which the XDG desktop
// portal's settings offer on the session bus), followed as it changes. On until the
// portal says otherwise: where none runs, or it has no such setting, sounds are allowed.
class PortalEventSounds final : public QObject {
    Q_OBJECT
public:
    explicit PortalEventSounds(QObject *parent = nullptr);

    bool on() const { return on_; }

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void listen();
    void take(const QVariant &value);

    bool on_ = true;
};

} // namespace platform
