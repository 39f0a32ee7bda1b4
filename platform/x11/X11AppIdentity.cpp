#include "platform/AppIdentity.h"
#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Writes the properties on each top-level window once its native window exists, which is
// before Qt maps it.
class WindowNamer final : public QObject {
public:
    WindowNamer(xcb_connection_t *connection, const QString &appId, QObject *parent)
        : QObject(parent)
        , connection_(connection)
        , appId_(appId.toUtf8())
        , utf8String_(x11::atom(connection, "UTF8_STRING"))
        , gtkApplicationId_(x11::atom(connection, "_GTK_APPLICATION_ID"))
        , kdeDesktopFile_(x11::atom(connection, "_KDE_NET_WM_DESKTOP_FILE"))
    {
    }

    void name(QWindow *window) const
    {
        if (!window->isTopLevel() || !window->handle())
            return;
        const auto id = xcb_window_t(window->winId());
        for (const xcb_atom_t property : {gtkApplicationId_, kdeDesktopFile_})
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, property, utf8String_, 8,
                                uint32_t(appId_.size()), appId_.constData());
        xcb_flush(connection_);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto *window = qobject_cast<QWindow *>(watched))
                name(window);
        }
        return false;
    }

private:
    xcb_connection_t *connection_;
    QByteArray appId_;
    xcb_atom_t utf8String_;
    xcb_atom_t gtkApplicationId_;
    xcb_atom_t kdeDesktopFile_;
};

} // namespace

void nameWindowsAfterApp(const QString &appId)
{
    // X11 windows only (QGuiApplication::platformName() is "xcb" then, XWayland included).
    xcb_connection_t *connection = x11::connection();
    if (!connection || appId.isEmpty())
        return;
    auto *namer = new WindowNamer(connection, appId, qApp);
    for (QWindow *window : QGuiApplication::topLevelWindows())
        namer->name(window);
    qApp->installEventFilter(namer);
}

} // namespace platform
