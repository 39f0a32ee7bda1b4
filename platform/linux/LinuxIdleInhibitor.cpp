#include "platform/linux/LinuxIdleInhibitor.h"

#include "platform/dbus/BusNames.h"
#include "platform/dbus/IdleInhibitions.h"
#include "platform/qt/DesktopLog.h"
#include "platform/x11/X11ScreenSaverSuspend.h"

#include <QCoreApplication>
#include <functional>
#include <optional>

namespace platform {

namespace {

// The ways to ask, in the order they are tried.
enum class Way { screenSaver, screenSaverOldPath, portal, x11, none };

const char *nameOf(Way way)
{
    switch (way) {
    case Way::screenSaver:
        return "the screen saver's service";
    case Way::screenSaverOldPath:
        return "the screen saver's service at /ScreenSaver";
    case Way::portal:
        return "the desktop portal";
    case Way::x11:
        return "the X server";
    case Way::none:
        break;
    }
    return "nothing";
}

} // namespace

struct LinuxIdleInhibitor::State : std::enable_shared_from_this<State> {
    using End = std::function<void()>;

    State(QString appName, QDBusConnection bus)
        : appName(std::move(appName))
        , bus(std::move(bus))
    {
    }

    void ask(Way way)
    {
        // The application receives the answers: they come also after the inhibitor ended.
        QObject *const context = QCoreApplication::instance();
        const auto answer = [self = shared_from_this(), way](std::optional<End> end) {
            self->answered(way, std::move(end));
        };
        const bool onBus = bus.isConnected() && context;
        switch (way) {
        case Way::screenSaver:
        case Way::screenSaverOldPath:
            if (onBus) {
                const QString &path =
                    way == Way::screenSaver ? dbus::screenSaver::path : dbus::screenSaver::oldPath;
                dbus::inhibitScreenSaver(bus, path, appName, reason, context, answer);
                return;
            }
            break;
        case Way::portal:
            if (onBus) {
                dbus::inhibitThroughPortal(bus, reason, context, answer);
                return;
            }
            break;
        case Way::x11:
            answer(x11::suspendScreenSaver());
            return;
        case Way::none:
            break;
        }
        answer(std::nullopt);
    }

    void answered(Way way, std::optional<End> end)
    {
        if (!end && way != Way::none && wanted) {
            ask(Way(int(way) + 1));
            return;
        }
        asking = false;
        if (!end) {
            if (wanted)
                qCDebug(desktopLog) << "nothing keeps the screen awake: no service answered";
            return;
        }
        qCDebug(desktopLog) << "the screen is kept awake by" << nameOf(way);
        if (wanted)
            held = std::move(end);
        else
            // Released while the desktop was answering.
            (*end)();
    }

    void release()
    {
        wanted = false;
        if (auto end = std::exchange(held, std::nullopt))
            (*end)();
    }

    const QString appName;
    const QDBusConnection bus;
    QString reason;
    bool wanted = false;
    bool asking = false;
    std::optional<End> held;
};

LinuxIdleInhibitor::LinuxIdleInhibitor(QString appName, QDBusConnection sessionBus)
    : state_(std::make_shared<State>(std::move(appName), std::move(sessionBus)))
{
}

LinuxIdleInhibitor::~LinuxIdleInhibitor()
{
    state_->release();
}

void LinuxIdleInhibitor::inhibit(const QString &reason)
{
    state_->wanted = true;
    if (state_->held || state_->asking)
        return;
    state_->reason = reason;
    state_->asking = true;
    state_->ask(Way::screenSaver);
}

void LinuxIdleInhibitor::release()
{
    state_->release();
}

} // namespace platform
