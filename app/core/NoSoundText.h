#pragma once

#include <QString>

class BreathSettings;

// What the sound controls say where no tone can sound on this system, in the settings'
// language.
QString noSoundText(const BreathSettings &settings);
