#include "platform/qt/InstalledIcon.h"

#include <QStandardPaths>

namespace platform {

QString installedIconName(const QString &appId)
{
    const QString file =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                               QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(appId));
    return file.isEmpty() ? QString() : appId;
}

} // namespace platform
