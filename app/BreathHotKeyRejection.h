#pragma once

#include <QString>

// Why a proposed global shortcut is refused.
enum class HotKeyRejection {
    tessel,   // Command-L, which the sibling application uses
    settings, // Command-comma, the standard settings shortcut
    modifier, // neither command, option nor control
    unusable, // a key without a display glyph
    taken,    // the desktop refused to register it
};

struct HotKeySentence {
    QString zh;
    QString en;
};

HotKeySentence sentence(HotKeyRejection rejection);
