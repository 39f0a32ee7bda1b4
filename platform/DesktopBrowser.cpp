#include "platform/DesktopBrowser.h"

#include <QDesktopServices>

namespace platform {

bool DesktopBrowser::open(const QUrl &address)
{
    if (!isWebAddress(address))
        return false;
    return QDesktopServices::openUrl(address);
}

} // namespace platform
