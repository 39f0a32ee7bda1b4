#pragma once

#include "platform/WindowPixels.h"

namespace platform {

class Browser;
class Desktop;
class HotKeyService;
class HttpsClient;
class IdleInhibitor;
class KeyboardLayout;
class KeyMonitors;
class LoginItems;
class MainQueue;
class Notifications;
class PreferenceStore;
class SessionState;
class SoundPlayer;

// The desktop services, as the program's wiring hands them on: each piece takes the few
// it uses. Whoever made them keeps them alive longer than every piece they were given to.
struct Services {
    PreferenceStore &preferences;
    Desktop &desktop;
    MainQueue &mainQueue;
    SoundPlayer &sounds;
    KeyboardLayout &keyboardLayout;
    LoginItems &loginItems;
    KeyMonitors &keyMonitors;
    HotKeyService &hotKeys;
    HttpsClient &https;
    Browser &browser;
    Notifications &notifications;
    SessionState &session;
    IdleInhibitor &idleInhibitor;
    // Notifications that ask nothing back (the first launch's note), apart from the
    // reminder's; none: such notes are not given.
    Notifications *notices = nullptr;
    // The views' own pixels past Qt's painting, where the display takes them.
    WindowPixelsMaker windowPixels = nullptr;
};

} // namespace platform
