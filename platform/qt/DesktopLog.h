#pragma once

#include <QLoggingCategory>

namespace platform {

// What the desktop's services answered (the bus, the portal, the X server), for a user
// to report when something does not work on their desktop. Only warnings show by
// default; everything shows with QT_LOGGING_RULES="nuvel.desktop.debug=true".
Q_DECLARE_LOGGING_CATEGORY(desktopLog)

} // namespace platform
