#include "support/TwoMonitorDesktop.h"

#include "support/Eventually.h"
#include "support/XTools.h"

#include <QFile>
#include <QStandardPaths>
#include <array>
#include <cstring>

namespace {

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

const char *TwoMonitorDesktop::name(WindowManager manager)
{
    switch (manager) {
    case WindowManager::openbox:
        return "openbox";
    case WindowManager::kwin:
        return "kwin_x11";
    case WindowManager::xfwm4:
        return "xfwm4";
    }
    return "";
}

bool TwoMonitorDesktop::installed(WindowManager manager)
{
    for (const char *program : {"Xvfb", "xrandr", "xdotool", "xwininfo", "xprop", name(manager)})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return false;
    return true;
}

TwoMonitorDesktop::~TwoMonitorDesktop()
{
    if (panels_)
        xcb_disconnect(panels_);
    windowManager_.stop();
    xvfb_.stop();
}

QProcessEnvironment TwoMonitorDesktop::session(QProcessEnvironment environment) const
{
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

QString TwoMonitorDesktop::run(const QString &program, const QStringList &arguments) const
{
    return xtools::run(session(QProcessEnvironment::systemEnvironment()), program, arguments);
}

bool TwoMonitorDesktop::start(WindowManager manager)
{
    const QString log = folder_.filePath(QStringLiteral("desktop.log"));
    const auto fail = [&](const QString &what) {
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        failure_ = what + QStringLiteral("\n") + QString::fromUtf8(file.readAll());
        return false;
    };
    // The monitors are set while no other client is there: without -noreset, the server
    // would forget them when the last one goes.
    const std::optional<QString> display =
        xtools::startXvfb(xvfb_, QStringLiteral("2560x800x24"), log);
    if (!display)
        return fail(QStringLiteral("Xvfb did not start"));
    display_ = *display;
    // The screen's one output becomes the left monitor; the right one has none.
    run(QStringLiteral("xrandr"),
        {QStringLiteral("--setmonitor"), QStringLiteral("left"),
         QStringLiteral("1280/338x800/211+0+0"), QStringLiteral("screen")});
    run(QStringLiteral("xrandr"),
        {QStringLiteral("--setmonitor"), QStringLiteral("right"),
         QStringLiteral("1280/338x800/211+1280+0"), QStringLiteral("none")});
    // The left monitor is the primary one, where window managers put new windows.
    run(QStringLiteral("xrandr"),
        {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--primary")});
    if (run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")})
            .count(QStringLiteral("1280/")) != 2)
        return fail(QStringLiteral("the screen was not split in two monitors"));

    auto environment = session(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath(QStringLiteral("data")));
    QStringList command;
    switch (manager) {
    case WindowManager::openbox:
        command = {QStringLiteral("openbox"), QStringLiteral("--sm-disable")};
        break;
    case WindowManager::xfwm4:
        command = {QStringLiteral("xfwm4"), QStringLiteral("--compositor=off"),
                   QStringLiteral("--sm-client-disable")};
        break;
    case WindowManager::kwin:
        environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("N"));
        command = {QStringLiteral("kwin_x11")};
        break;
    }
    // The panels are there before the window manager, which takes them in as it starts:
    // openbox leaves unmanaged the windows mapped in its first moments after it names its
    // supporting window, and the work area would then keep the whole screen.
    panels_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(panels_))
        return fail(QStringLiteral("no connection for the panels"));
    if (!addPanel(QRect(left.left(), left.bottom() - panelHeight + 1, left.width(), panelHeight),
                  false) ||
        !addPanel(QRect(right.left(), right.top(), right.width(), panelHeight), true))
        return fail(QStringLiteral("the panels were not made"));
    if (!windowManager_.start(command, environment, log))
        return fail(QStringLiteral("the window manager did not start"));
    // A window manager says it runs through the supporting-window check of EWMH.
    if (!eventually(
            [&] {
                return run(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id"));
            },
            20000))
        return fail(QStringLiteral("the window manager did not come up"));

    // The window manager has the struts once the work area is no longer the whole screen.
    if (!eventually(
            [&] {
                const QString area =
                    run(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
                return area.contains(QStringLiteral("=")) &&
                       !area.contains(QStringLiteral("= 0, 0, 2560, 800"));
            },
            10000))
        return fail(QStringLiteral("the window manager left the panels out of the work area"));
    return true;
}

bool TwoMonitorDesktop::addPanel(const QRect &strip, bool top)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(panels_)).data;
    const xcb_window_t window = xcb_generate_id(panels_);
    const uint32_t values[] = {0x303040};
    xcb_create_window(panels_, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(strip.x()),
                      int16_t(strip.y()), uint16_t(strip.width()), uint16_t(strip.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const xcb_atom_t type = intern(panels_, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = intern(panels_, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(panels_, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &dock);
    const auto first = uint32_t(strip.left());
    const auto last = uint32_t(strip.right());
    const auto height = uint32_t(strip.height());
    const std::array<uint32_t, 12> strut =
        top ? std::array<uint32_t, 12>{0, 0, height, 0, 0, 0, 0, 0, first, last, 0, 0}
            : std::array<uint32_t, 12>{0, 0, 0, height, 0, 0, 0, 0, 0, 0, first, last};
    xcb_change_property(panels_, XCB_PROP_MODE_REPLACE, window,
                        intern(panels_, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut.data());
    const std::array<uint32_t, 4> plain{0, 0, top ? height : 0, top ? 0 : height};
    xcb_change_property(panels_, XCB_PROP_MODE_REPLACE, window, intern(panels_, "_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, plain.data());
    const char title[] = "panel";
    xcb_change_property(panels_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, sizeof title - 1, title);
    xcb_map_window(panels_, window);
    return xcb_flush(panels_) > 0;
}

void TwoMonitorDesktop::movePointer(const QPoint &point) const
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

QStringList TwoMonitorDesktop::visibleWindows(const QString &title) const
{
    return xtools::visibleWindows(session(QProcessEnvironment::systemEnvironment()), title);
}

QRect TwoMonitorDesktop::geometry(const QString &window) const
{
    return xtools::geometry(session(QProcessEnvironment::systemEnvironment()), window);
}

QRect TwoMonitorDesktop::frame(const QString &window) const
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList extents = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                              QStringLiteral("_NET_FRAME_EXTENTS")})
                                    .section(u'=', 1)
                                    .split(u',');
    const QRect contents = geometry(window);
    if (extents.size() != 4)
        return contents;
    return contents.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                             extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
}
