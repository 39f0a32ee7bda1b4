#include "platform/qt/PrivateFiles.h"

#include "platform/BuildInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString privateFile(const QString &name)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    if (programDir.isEmpty())
        return {};
    for (const QString &dir :
         {programDir + u'/' + QString::fromUtf8(build::privateDirFromProgram), programDir}) {
        const QFileInfo file(dir + u'/' + name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

} // namespace platform
