#pragma once

#include <QString>

class BreathModel;

// One sentence for the terminal that started Nuvel: where it waits (the tray, or its
// window on a desktop without one) and how to start a breath, in the model's language.
// `inTray`: whether the tray item is shown. Reads the shortcut's registration now.
QString whereNuvelIs(const BreathModel &model, bool inTray);
