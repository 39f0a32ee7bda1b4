#pragma once

#include "platform/IdleInhibitor.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <optional>

namespace platform {

// Keeps the screen awake through the first of these that grants it: the screen saver's
// service on the session bus, the desktop portal, the X server's own screen saver. Each is
// asked without waiting; an inhibition granted after it was released ends at once. What
// is held when this ends is released then.
class LinuxIdleInhibitor final : public IdleInhibitor {
public:
    // `appName` is who inhibits, as the screen saver's service lists it.
    LinuxIdleInhibitor(QString appName, QDBusConnection sessionBus = QDBusConnection::sessionBus());
    ~LinuxIdleInhibitor() override;
    LinuxIdleInhibitor(const LinuxIdleInhibitor &) = delete;
    LinuxIdleInhibitor &operator=(const LinuxIdleInhibitor &) = delete;

    void inhibit(const QString &reason) override;
    void release() override;

private:
    using End = std::function<void()>;
    // The ways to ask, in the order they are tried.
    enum class Way { screenSaver, screenSaverOldPath, portal, x11, none };

    void ask(Way way);
    void answered(Way way, std::optional<End> end);

    QString appName_;
    QDBusConnection bus_;
    QString reason_;
    bool wanted_ = false;
    bool asking_ = false;
    std::optional<End> held_;
    // The answers' receiver: none comes once this has ended.
    QObject context_;
};

} // namespace platform
