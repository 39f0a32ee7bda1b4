#include "platform/linux/DesktopBrowser.h"

#include "platform/qt/ChildEnvironment.h"

#include <QDesktopServices>

namespace platform {

bool DesktopBrowser::open(const QUrl &address)
{
    if (!isWebAddress(address))
        return false;
    // The desktop's handler (and the browser it starts) gets the environment Nuvel was
    // given, without the settings Nuvel made for its own drawing.
    const ChildEnvironmentScope childEnvironment;
    return QDesktopServices::openUrl(address);
}

} // namespace platform
