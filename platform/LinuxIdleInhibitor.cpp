#include "platform/LinuxIdleInhibitor.h"

#include "platform/DesktopLog.h"
#include "platform/dbus/IdleInhibitions.h"
#include "platform/dbus/ScreenSaverService.h"
#include "platform/x11/X11ScreenSaverSuspend.h"

namespace platform {

namespace {

const char *nameOf(int way)
{
    static const char *const names[] = {"the screen saver's service",
                                        "the screen saver's service at /ScreenSaver",
                                        "the desktop portal", "the X server", "nothing"};
    return names[way];
}

} // namespace

LinuxIdleInhibitor::LinuxIdleInhibitor(QString appName, QDBusConnection sessionBus)
    : appName_(std::move(appName))
    , bus_(std::move(sessionBus))
{
}

LinuxIdleInhibitor::~LinuxIdleInhibitor()
{
    release();
}

void LinuxIdleInhibitor::inhibit(const QString &reason)
{
    wanted_ = true;
    if (held_ || asking_)
        return;
    reason_ = reason;
    asking_ = true;
    ask(Way::screenSaver);
}

void LinuxIdleInhibitor::release()
{
    wanted_ = false;
    if (auto end = std::exchange(held_, std::nullopt))
        (*end)();
}

void LinuxIdleInhibitor::ask(Way way)
{
    const auto answer = [this, way](std::optional<End> end) { answered(way, std::move(end)); };
    switch (way) {
    case Way::screenSaver:
    case Way::screenSaverOldPath:
        if (bus_.isConnected()) {
            const QString &path =
                way == Way::screenSaver ? dbus::screenSaverPath : dbus::screenSaverOldPath;
            dbus::inhibitScreenSaver(bus_, path, appName_, reason_, &context_, answer);
            return;
        }
        break;
    case Way::portal:
        if (bus_.isConnected()) {
            dbus::inhibitThroughPortal(bus_, reason_, &context_, answer);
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

void LinuxIdleInhibitor::answered(Way way, std::optional<End> end)
{
    if (!end && way != Way::none && wanted_) {
        ask(Way(int(way) + 1));
        return;
    }
    asking_ = false;
    if (!end) {
        if (wanted_)
            qCDebug(desktopLog) << "nothing keeps the screen awake: no service answered";
        return;
    }
    qCDebug(desktopLog) << "the screen is kept awake by" << nameOf(int(way));
    if (wanted_)
        held_ = std::move(end);
    else
        // Released while the desktop was answering.
        (*end)();
}

} // namespace platform
