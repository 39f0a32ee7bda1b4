#include "platform/x11/DisplayReach.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <xcb/xcb.h>

namespace platform {

namespace {

bool x11Answers()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The socket WAYLAND_DISPLAY names, in XDG_RUNTIME_DIR or as a path. Without the variable
// no display counts as given, even where libwayland would try "wayland-0".
bool waylandSocketThere()
{
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    if (!QDir::isAbsolutePath(name)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = QDir(runtime).filePath(name);
    }
    return QFileInfo(name).exists();
}

} // namespace

QString missingDisplay()
{
    // Qt's choice: the platform asked for (a list to try in turn, each with options after
    // a colon), else the X11 or Wayland one.
    QByteArrayList candidates = qgetenv("QT_QPA_PLATFORM").split(';');
    candidates.removeAll(QByteArray());
    if (candidates.isEmpty())
        candidates = {QByteArrayLiteral("wayland"), QByteArrayLiteral("xcb")};
    for (const QByteArray &candidate : std::as_const(candidates)) {
        const QByteArray name = candidate.split(':').front();
        if (name == "xcb") {
            if (x11Answers())
                return {};
        } else if (name.startsWith("wayland")) {
            if (waylandSocketThere())
                return {};
        } else {
            return {};
        }
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set");
    return QStringLiteral("no display answers (DISPLAY=%1, WAYLAND_DISPLAY=%2)")
        .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}

} // namespace platform
