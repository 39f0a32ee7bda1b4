#pragma once

#include <QString>

namespace platform {

// The family of a desktop font named the way GNOME stores it (a Pango description such
// as "Cantarell 11", "Noto Sans Bold Italic 10.5" or "Sans, Bold 9"): the words before
// the style and the size. Empty when none is named.
QString familyOfFontDescription(const QString &description);

// Makes `family` the application's font family, keeping the size and everything else the
// platform theme chose. Widgets whose text style sets only size and weight follow.
void useDesktopFontFamily(const QString &family);

} // namespace platform
