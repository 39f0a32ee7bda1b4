#pragma once

#include "platform/Services.h"

#include <memory>

namespace platform {

class PortalEventSounds;

// The Linux backends of the desktop services, made together for the program. The program
// holds one between its QApplication and everything that uses a service, so each backend
// ends while the application, its event loop and its display connection are still there:
// the hot keys first and the main queue last.
class LinuxServices {
public:
    LinuxServices();
    ~LinuxServices();
    LinuxServices(const LinuxServices &) = delete;
    LinuxServices &operator=(const LinuxServices &) = delete;

    Services services() const;

private:
    // Declared in the reverse of the order they end in: users of a service go before the
    // services they use.
    std::unique_ptr<MainQueue> mainQueue_;
    std::unique_ptr<PreferenceStore> preferences_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<PortalEventSounds> eventSounds_;
    std::unique_ptr<SoundPlayer> sounds_;
    std::unique_ptr<LoginItems> loginItems_;
    std::unique_ptr<HttpsClient> https_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<Notifications> notifications_;
    std::unique_ptr<Notifications> notices_;
    std::unique_ptr<SessionState> session_;
    std::unique_ptr<IdleInhibitor> idleInhibitor_;
    std::unique_ptr<KeyboardLayout> keyboardLayout_;
    std::unique_ptr<KeyMonitors> keyMonitors_;
    std::unique_ptr<HotKeyService> hotKeys_;
};

} // namespace platform
