#pragma once

#include "platform/IdleInhibitor.h"

#include <QDBusConnection>
#include <memory>

namespace platform {

// Keeps the screen awake through the first of these that grants it: the screen saver's
// service on the session bus, the desktop portal, the X server's own screen saver. Each is
// asked without waiting; an inhibition granted after it was released, or after this
// ended, ends at once. What is held when this ends is released then.
class LinuxIdleInhibitor final : public IdleInhibitor {
public:
    // `appName` is who inhibits, as the screen saver's service lists it.
    explicit LinuxIdleInhibitor(QString appName,
                                QDBusConnection sessionBus = QDBusConnection::sessionBus());
    ~LinuxIdleInhibitor() override;
    LinuxIdleInhibitor(const LinuxIdleInhibitor &) = delete;
    LinuxIdleInhibitor &operator=(const LinuxIdleInhibitor &) = delete;

    void inhibit(const QString &reason) override;
    void release() override;

private:
    // Shared with the answers still to come, which may outlive this.
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
