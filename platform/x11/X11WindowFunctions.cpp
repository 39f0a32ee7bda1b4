#include "platform/WindowFunctions.h"
#include "platform/x11/X11Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace platform {

namespace {

// The Motif window-manager hints, as window managers still read them.
enum : uint32_t {
    hintsFunctions = 1u << 0,
    hintsDecorations = 1u << 1,
    functionMove = 1u << 2,
    functionMinimise = 1u << 3,
    functionClose = 1u << 5,
    decorationBorder = 1u << 1,
    decorationTitle = 1u << 3,
    decorationMinimise = 1u << 5,
};

struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};

// The X server's time now. A window manager grants a request to activate a window only if
// it is no older than the user's last action elsewhere, and Qt's own requests carry the
// time of the last event Qt saw, which is old when the wish came from the tray, a D-Bus
// call or a shortcut the compositor caught. Read from a property change on a window made
// for it, on a connection of its own so that Qt's event handling does not take the event.
std::optional<xcb_timestamp_t> serverTimeNow()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return std::nullopt;
    const xcb_window_t probe = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screens.data->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection);
    while (
        std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{xcb_wait_for_event(connection)}) {
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<xcb_property_notify_event_t *>(event.get())->time;
    }
    return std::nullopt;
}

// Asks the window manager to activate a mapped window, as of now.
void requestActivation(QWidget *window)
{
    xcb_connection_t *connection = x11::connection();
    const std::optional<xcb_timestamp_t> now = serverTimeNow();
    const xcb_atom_t activeWindow = connection ? x11::atom(connection, "_NET_ACTIVE_WINDOW") : 0;
    if (!now || activeWindow == XCB_ATOM_NONE) {
        window->activateWindow();
        return;
    }
    constexpr uint32_t fromAnApplication = 1;
    x11::askWindowManager(connection, xcb_window_t(window->winId()), activeWindow,
                          {fromAnApplication, *now, 0, 0, 0});
}

// Runs once, when the window is first on screen: a window manager ignores requests to
// activate a window it has not mapped yet.
class WhenExposed final : public QObject {
public:
    WhenExposed(QWindow *handle, std::function<void()> action)
        : QObject(handle)
        , action_(std::move(action))
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            action_();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void bringForward(QWidget *window)
{
    window->raise();
    QWindow *handle = window->windowHandle();
    if (!x11::connection() || !handle) {
        window->activateWindow();
        return;
    }
    // A minimised window is not exposed until the window manager maps it again, which the
    // activation request asks of it.
    if (handle->isExposed() || window->isMinimized()) {
        requestActivation(window);
        return;
    }
    for (WhenExposed *pending : handle->findChildren<WhenExposed *>(Qt::FindDirectChildrenOnly))
        delete pending;
    new WhenExposed(handle, [window = QPointer<QWidget>(window)] {
        if (window && window->isVisible())
            requestActivation(window);
    });
}

void offerFixedWindowFunctions(QWidget *window, Minimise minimise)
{
    // Only X11 window managers read this hint; elsewhere the compositor decides.
    xcb_connection_t *connection = x11::connection();
    if (!connection)
        return;
    const xcb_atom_t hintsAtom = x11::atom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    // flags, functions, decorations, input mode, status
    const bool minimisable = minimise == Minimise::offered;
    const std::array<uint32_t, 5> hints{
        hintsFunctions | hintsDecorations,
        functionMove | functionClose | (minimisable ? functionMinimise : 0u),
        decorationBorder | decorationTitle | (minimisable ? decorationMinimise : 0u), 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), hintsAtom,
                        hintsAtom, 32, uint32_t(hints.size()), hints.data());
    xcb_flush(connection);
}

void setTitleBarTheme(QWidget *window, bool dark)
{
    xcb_connection_t *connection = x11::connection();
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_atom_t variant = x11::atom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = x11::atom(connection, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const char *value = dark ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), variant,
                        utf8, 8, uint32_t(std::strlen(value)), value);
    xcb_flush(connection);
}

} // namespace platform
