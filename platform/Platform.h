#pragma once

#include <memory>

namespace platform {

class Browser;
class Desktop;
class HotKeyService;
class HttpsClient;
class KeyboardLayout;
class KeyMonitors;
class LoginItems;
class MainQueue;
class PreferenceStore;
class SoundPlayer;

// The desktop services Nuvel uses, one instance of each for the process. Each is made
// on first use with its Linux backend; tests install their own before that.
PreferenceStore &preferences();
Desktop &desktop();
MainQueue &mainQueue();
SoundPlayer &sounds();
KeyboardLayout &keyboardLayout();
LoginItems &loginItems();
KeyMonitors &keyMonitors();
// X11 key grabs in an X11 session; elsewhere the desktop portal's global shortcuts when it
// offers them, else a service that cannot register.
HotKeyService &hotKeys();
HttpsClient &https();
Browser &browser();

void install(std::unique_ptr<PreferenceStore> service);
void install(std::unique_ptr<Desktop> service);
void install(std::unique_ptr<MainQueue> service);
void install(std::unique_ptr<SoundPlayer> service);
void install(std::unique_ptr<KeyboardLayout> service);
void install(std::unique_ptr<LoginItems> service);
void install(std::unique_ptr<KeyMonitors> service);
void install(std::unique_ptr<HotKeyService> service);
void install(std::unique_ptr<HttpsClient> service);
void install(std::unique_ptr<Browser> service);

} // namespace platform
