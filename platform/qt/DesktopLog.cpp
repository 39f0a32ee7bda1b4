#include "platform/qt/DesktopLog.h"

namespace platform {

Q_LOGGING_CATEGORY(desktopLog, "nuvel.desktop", QtWarningMsg)

} // namespace platform
