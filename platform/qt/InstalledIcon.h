#pragma once

#include <QString>

namespace platform {

// `appId` when the application's scalable icon is installed in the hicolor icon theme
// under that name (as the package installs it), else empty.
QString installedIconName(const QString &appId);

} // namespace platform
