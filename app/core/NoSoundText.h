#pragma once

#include <QString>

class BreathModel;

// What the sound controls say where no tone can sound on this system, in the model's
// language.
QString noSoundText(const BreathModel &model);
