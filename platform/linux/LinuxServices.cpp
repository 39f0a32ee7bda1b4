#include "platform/linux/LinuxServices.h"

#include "platform/BuildInfo.h"
#include "platform/HotKeyService.h"
#include "platform/KeyboardLayout.h"
#include "platform/dbus/DBusNotifications.h"
#include "platform/dbus/PortalEventSounds.h"
#include "platform/https/ProcessHttpsClient.h"
#include "platform/linux/DesktopBrowser.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/LinuxIdleInhibitor.h"
#include "platform/linux/LinuxSessionState.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/qt/IniPreferenceStore.h"
#include "platform/qt/NoHotKeys.h"
#include "platform/qt/QtKeyMonitors.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/SessionType.h"
#include "platform/sound/ModuleSoundPlayer.h"
#include "platform/wayland/PortalHotKeys.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11WindowPixels.h"

namespace platform {

namespace {

// X11 grabs on an X11 session; on Wayland the desktop portal when it offers shortcuts,
// even when Nuvel itself draws through XWayland, whose grabs would miss most keys; else a
// service that cannot register.
std::unique_ptr<HotKeyService> makeSessionHotKeys(const KeyboardLayout &layout)
{
    if (currentSessionType() == SessionType::x11) {
        if (auto x11 = makeX11HotKeys())
            return x11;
    }
    if (auto portal = makePortalHotKeys(layout))
        return portal;
    return std::make_unique<NoHotKeys>();
}

std::unique_ptr<KeyboardLayout> makeSessionKeyboardLayout()
{
    if (auto x11 = makeX11KeyboardLayout())
        return x11;
    return std::make_unique<NoKeyboardLayout>();
}

} // namespace

LinuxServices::LinuxServices()
    : mainQueue_(std::make_unique<QtMainQueue>())
    , preferences_(std::make_unique<IniPreferenceStore>())
    , desktop_(std::make_unique<LinuxDesktop>())
    , eventSounds_(std::make_unique<PortalEventSounds>())
    , sounds_(std::make_unique<ModuleSoundPlayer>(
          QString(), [&eventSounds = *eventSounds_] { return eventSounds.on(); }))
    , loginItems_(std::make_unique<XdgAutostart>())
    // Each request in a helper process: the network stack never stays in this one.
    , https_(std::make_unique<ProcessHttpsClient>(ProcessHttpsClient::shipped()))
    , browser_(std::make_unique<DesktopBrowser>())
    // None of these asks anything of the desktop until a reminder or a first launch comes.
    , notifications_(std::make_unique<DBusNotifications>())
    , notices_(std::make_unique<DBusNotifications>())
    , session_(std::make_unique<LinuxSessionState>())
    // Asks nothing until a breath starts. Named by its desktop file, which GNOME looks up.
    , idleInhibitor_(std::make_unique<LinuxIdleInhibitor>(QString::fromUtf8(build::appId)))
    , keyboardLayout_(makeSessionKeyboardLayout())
    , keyMonitors_(std::make_unique<QtKeyMonitors>())
    , hotKeys_(makeSessionHotKeys(*keyboardLayout_))
{
}

LinuxServices::~LinuxServices() = default;

Services LinuxServices::services() const
{
    return {*preferences_,    *desktop_,      *mainQueue_,           *sounds_,
            *keyboardLayout_, *loginItems_,   *keyMonitors_,         *hotKeys_,
            *https_,          *browser_,      *notifications_,       *session_,
            *idleInhibitor_,  notices_.get(), &x11::makeWindowPixels};
}

} // namespace platform
