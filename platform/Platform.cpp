#include "platform/Platform.h"

#include "platform/DesktopBrowser.h"
#include "platform/HotKeyService.h"
#include "platform/IniPreferenceStore.h"
#include "platform/KeyboardLayout.h"
#include "platform/LinuxDesktop.h"
#include "platform/ModuleSoundPlayer.h"
#include "platform/NoHotKeys.h"
#include "platform/ProcessHttpsClient.h"
#include "platform/QtKeyMonitors.h"
#include "platform/QtMainQueue.h"
#include "platform/Services.h"
#include "platform/SessionType.h"
#include "platform/XdgAutostart.h"
#include "platform/wayland/PortalHotKeys.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyboardLayout.h"

namespace platform {

namespace {

// The one instance of each service; platform::Services ends them.
template <class Service> std::unique_ptr<Service> &slot()
{
    static std::unique_ptr<Service> held;
    return held;
}

template <class Service, class Backend> Service &service()
{
    auto &held = slot<Service>();
    if (!held)
        held = std::make_unique<Backend>();
    return *held;
}

// The session's own backend when it has one, else the fallback.
template <class Service, class Fallback> Service &chosenService(std::unique_ptr<Service> (*make)())
{
    auto &held = slot<Service>();
    if (!held)
        held = make();
    if (!held)
        held = std::make_unique<Fallback>();
    return *held;
}

// X11 grabs on an X11 session; on Wayland the desktop portal when it offers shortcuts,
// even when Nuvel itself draws through XWayland, whose grabs would miss most keys.
std::unique_ptr<HotKeyService> makeSessionHotKeys()
{
    if (currentSessionType() == SessionType::x11) {
        if (auto x11 = makeX11HotKeys())
            return x11;
    }
    return makePortalHotKeys();
}

} // namespace

PreferenceStore &preferences()
{
    return service<PreferenceStore, IniPreferenceStore>();
}

Desktop &desktop()
{
    return service<Desktop, LinuxDesktop>();
}

MainQueue &mainQueue()
{
    return service<MainQueue, QtMainQueue>();
}

SoundPlayer &sounds()
{
    return service<SoundPlayer, ModuleSoundPlayer>();
}

KeyboardLayout &keyboardLayout()
{
    return chosenService<KeyboardLayout, NoKeyboardLayout>(&makeX11KeyboardLayout);
}

LoginItems &loginItems()
{
    return service<LoginItems, XdgAutostart>();
}

KeyMonitors &keyMonitors()
{
    return service<KeyMonitors, QtKeyMonitors>();
}

HotKeyService &hotKeys()
{
    return chosenService<HotKeyService, NoHotKeys>(&makeSessionHotKeys);
}

HttpsClient &https()
{
    // Each request in a helper process: the network stack never stays in this one. A
    // program that finds no helper beside it (a test that installed no client) asks nobody.
    auto &held = slot<HttpsClient>();
    if (!held)
        held = std::make_unique<ProcessHttpsClient>(ProcessHttpsClient::shipped());
    return *held;
}

Browser &browser()
{
    return service<Browser, DesktopBrowser>();
}

void install(std::unique_ptr<PreferenceStore> service)
{
    slot<PreferenceStore>() = std::move(service);
}

void install(std::unique_ptr<Desktop> service)
{
    slot<Desktop>() = std::move(service);
}

void install(std::unique_ptr<MainQueue> service)
{
    slot<MainQueue>() = std::move(service);
}

void install(std::unique_ptr<SoundPlayer> service)
{
    slot<SoundPlayer>() = std::move(service);
}

void install(std::unique_ptr<KeyboardLayout> service)
{
    slot<KeyboardLayout>() = std::move(service);
}

void install(std::unique_ptr<LoginItems> service)
{
    slot<LoginItems>() = std::move(service);
}

void install(std::unique_ptr<KeyMonitors> service)
{
    slot<KeyMonitors>() = std::move(service);
}

void install(std::unique_ptr<HotKeyService> service)
{
    slot<HotKeyService>() = std::move(service);
}

void install(std::unique_ptr<HttpsClient> service)
{
    slot<HttpsClient>() = std::move(service);
}

void install(std::unique_ptr<Browser> service)
{
    slot<Browser>() = std::move(service);
}

Services::~Services()
{
    // Users of a service go before the services they use.
    slot<HotKeyService>().reset();
    slot<KeyMonitors>().reset();
    slot<KeyboardLayout>().reset();
    slot<Browser>().reset();
    slot<HttpsClient>().reset();
    slot<LoginItems>().reset();
    slot<SoundPlayer>().reset();
    slot<Desktop>().reset();
    slot<PreferenceStore>().reset();
    slot<MainQueue>().reset();
}

} // namespace platform
