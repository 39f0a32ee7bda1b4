#include "platform/qt/WindowSystem.h"

#include "platform/qt/ChildEnvironment.h"

namespace platform {

QByteArray windowSystemFor(SessionType session, const QByteArray &userChoice,
                           const QByteArray &x11Display)
{
    if (!userChoice.isEmpty() || session != SessionType::wayland || x11Display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void chooseWindowSystem()
{
    const QByteArray chosen =
        windowSystemFor(currentSessionType(), qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!chosen.isEmpty())
        setForThisProcessOnly("QT_QPA_PLATFORM", chosen);
}

} // namespace platform
