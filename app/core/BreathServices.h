#pragma once

#include "platform/Services.h"

// The desktop services the model and its breaths use: the settings it reads and stores, the
// desktop's languages, the queue its breaths wait on (and whose clock their moments are
// on), the tones and the login item.
struct BreathServices {
    platform::PreferenceStore &preferences;
    const platform::Desktop &desktop;
    platform::MainQueue &mainQueue;
    platform::SoundPlayer &sounds;
    platform::LoginItems &loginItems;
};

// The model's share of the program's services.
inline BreathServices breathServices(const platform::Services &services)
{
    return {services.preferences, services.desktop, services.mainQueue, services.sounds,
            services.loginItems};
}
