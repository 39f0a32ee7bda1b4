#pragma once

#include <QString>

namespace platform {

// A program or module Nuvel ships for its own use (the HTTPS helper, the sound module):
// in the installed tree it sits in Nuvel's private folder (libexec/nuvel beside bin),
// in a build tree beside the `nuvel` program. None when neither holds it.
QString privateFile(const QString &name);

} // namespace platform
