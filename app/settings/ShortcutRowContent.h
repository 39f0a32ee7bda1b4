#pragma once

#include <QString>

class BreathModel;

// What the shortcut row of the settings form shows for where the shortcut stands with
// the desktop: the recorder, or the `nuvel --breathe` command to bind in the desktop's
// own keyboard settings where Nuvel's shortcut does not work; and the sentence under it.
struct ShortcutRowContent {
    bool showsRecorder = true;
    QString footer;
};

ShortcutRowContent shortcutRowContent(const BreathModel &model);
