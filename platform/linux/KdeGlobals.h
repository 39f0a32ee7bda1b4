#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Plasma's own settings file, kdeglobals, read the way KConfig reads it for the few
// plain entries Nuvel needs.
namespace platform::kdeGlobals {

// The value of `key` in `[group]` of a KConfig file's text, if it is there. The last
// occurrence counts; localised and flagged variants (key[de], key[$e]) are not `key`.
std::optional<QString> entry(const QByteArray &text, const QString &group, const QString &key);

// The same from the user's kdeglobals, then the system's (XDG_CONFIG_HOME, then
// XDG_CONFIG_DIRS): the first file that has it wins.
std::optional<QString> read(const QString &group, const QString &key);

// The family of a font as KConfig stores it ("Noto Sans,10,-1,5,50,0,0,0,0,0").
QString familyOfFontEntry(const QString &entry);

} // namespace platform::kdeGlobals
