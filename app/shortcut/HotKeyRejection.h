#pragma once

#include <QString>

// Why a proposed global shortcut is refused.
enum class HotKeyRejection {
    tessel,   // Super+L, which the sibling application uses
    settings, // Super+comma, which opens Settings
    modifier, // neither command, option nor control
    unusable, // a key without a display glyph
    taken,    // the desktop refused to register it
};

struct HotKeySentence {
    QString zh;
    QString en;
};

HotKeySentence sentence(HotKeyRejection rejection);
