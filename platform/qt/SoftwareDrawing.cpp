#include "platform/qt/SoftwareDrawing.h"

#include "platform/qt/ChildEnvironment.h"

namespace platform {

void drawInSoftwareOnly()
{
    constexpr char noDecorations[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";
    if (!qEnvironmentVariableIsSet(noDecorations))
        setForThisProcessOnly(noDecorations, "1");
}

} // namespace platform
