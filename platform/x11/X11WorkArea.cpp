#include "platform/x11/X11WorkArea.h"

#include "platform/WorkArea.h"
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace platform::x11 {

Strut fullEdgeStrut(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom, QSize root)
{
    const auto lastY = uint32_t(std::max(0, root.height() - 1));
    const auto lastX = uint32_t(std::max(0, root.width() - 1));
    return {left, right, top, bottom, 0, lastY, 0, lastY, 0, lastX, 0, lastX};
}

QRect monitorWorkArea(const QRect &monitor, QSize root, const std::vector<Strut> &struts,
                      const std::optional<QRect> &workArea)
{
    if (monitor.isEmpty())
        return {};
    int left = monitor.left();
    int top = monitor.top();
    int right = monitor.right();
    int bottom = monitor.bottom();
    for (const Strut &s : struts) {
        // Each reserved band as a rectangle of the root window.
        const auto band = [](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
            return QRect(QPoint(int(x0), int(y0)), QPoint(int(x1), int(y1)));
        };
        const int w = root.width();
        const int h = root.height();
        if (s[0] > 0 && band(0, s[4], s[0] - 1, s[5]).intersects(monitor))
            left = std::max(left, int(s[0]));
        if (s[1] > 0 && band(uint32_t(w) - s[1], s[6], uint32_t(w) - 1, s[7]).intersects(monitor))
            right = std::min(right, w - int(s[1]) - 1);
        if (s[2] > 0 && band(s[8], 0, s[9], s[2] - 1).intersects(monitor))
            top = std::max(top, int(s[2]));
        if (s[3] > 0 && band(s[10], uint32_t(h) - s[3], s[11], uint32_t(h) - 1).intersects(monitor))
            bottom = std::min(bottom, h - int(s[3]) - 1);
    }
    QRect free(QPoint(left, top), QPoint(right, bottom));
    // A panel that claims all of a monitor leaves it to the windows rather than nothing.
    if (free.isEmpty())
        free = monitor;
    // One rectangle for all monitors, the bounding box of what the struts leave: used only
    // where no panel published a strut (the window manager keeps a margin of its own).
    if (workArea && struts.empty()) {
        const QRect within = free.intersected(*workArea);
        if (!within.isEmpty())
            free = within;
    }
    return free;
}

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_get_property_cookie_t ask(xcb_connection_t *connection, xcb_window_t window,
                              xcb_atom_t property, xcb_atom_t type, uint32_t count)
{
    return xcb_get_property(connection, 0, window, property, type, 0, count);
}

// The answer to ask(): a CARDINAL (or WINDOW) property of 32-bit values, empty when the
// window has none.
std::vector<uint32_t> values(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr),
                                                &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(data, data + length);
}

std::vector<uint32_t> cardinals(xcb_connection_t *connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t type, uint32_t count)
{
    if (property == XCB_ATOM_NONE)
        return {};
    return values(connection, ask(connection, window, property, type, count));
}

// Everything that reserves an edge: the struts of the window manager's clients. All are
// asked for before any answer is read, so it costs one round trip however many there are.
std::vector<Strut> struts(xcb_connection_t *connection, xcb_window_t root, QSize rootSize)
{
    const xcb_atom_t partial = atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = atom(connection, "_NET_WM_STRUT");
    if (partial == XCB_ATOM_NONE || plain == XCB_ATOM_NONE)
        return {};
    const std::vector<uint32_t> clients =
        cardinals(connection, root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096);
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    asked.reserve(clients.size());
    for (const uint32_t client : clients)
        asked.emplace_back(ask(connection, client, partial, XCB_ATOM_CARDINAL, 12),
                           ask(connection, client, plain, XCB_ATOM_CARDINAL, 4));
    std::vector<Strut> found;
    for (const auto &[partialCookie, plainCookie] : asked) {
        const std::vector<uint32_t> p = values(connection, partialCookie);
        const std::vector<uint32_t> b = values(connection, plainCookie);
        if (p.size() == 12) {
            Strut s{};
            std::copy(p.begin(), p.end(), s.begin());
            found.push_back(s);
        } else if (b.size() == 4) {
            found.push_back(fullEdgeStrut(b[0], b[1], b[2], b[3], rootSize));
        }
    }
    return found;
}

// _NET_WORKAREA of the current workspace.
std::optional<QRect> publishedWorkArea(xcb_connection_t *connection, xcb_window_t root)
{
    const std::vector<uint32_t> current =
        cardinals(connection, root, atom(connection, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    const std::size_t desktop = current.empty() ? 0 : current.front();
    const std::vector<uint32_t> areas =
        cardinals(connection, root, atom(connection, "_NET_WORKAREA"), XCB_ATOM_CARDINAL,
                  uint32_t(4 * (desktop + 1)));
    if (areas.size() < 4 * (desktop + 1))
        return std::nullopt;
    const uint32_t *a = areas.data() + 4 * desktop;
    return QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
}

// Qt's coordinates of a screen keep its top left in the server's pixels and divide the
// rest by its scale.
QRect toNative(const QRect &r, const QPoint &origin, qreal scale)
{
    return QRect(origin + (r.topLeft() - origin) * scale, r.size() * scale);
}

QRect fromNative(const QRect &r, const QPoint &origin, qreal scale)
{
    const QPoint topLeft = origin + (r.topLeft() - origin) / scale;
    const QPoint bottomRight = origin + (r.bottomRight() + QPoint(1, 1) - origin) / scale;
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

} // namespace

} // namespace platform::x11

namespace platform {

QRect workArea(const QScreen *screen)
{
    if (!screen)
        return {};
    const QRect whole = screen->geometry();
    const QRect available = screen->availableGeometry();
    // Qt has read _NET_WORKAREA (one monitor) or the compositor said.
    xcb_connection_t *connection = x11::connection();
    if (available != whole || !connection || QGuiApplication::screens().size() < 2)
        return available;
    const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!root)
        return available;
    const QSize rootSize(root->width_in_pixels, root->height_in_pixels);
    const qreal scale = screen->devicePixelRatio();
    const QPoint origin = whole.topLeft();
    const QRect free = x11::monitorWorkArea(x11::toNative(whole, origin, scale), rootSize,
                                            x11::struts(connection, root->root, rootSize),
                                            x11::publishedWorkArea(connection, root->root));
    return x11::fromNative(free, origin, scale);
}

QRect workAreaAt(const QPoint &point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    return workArea(screen ? screen : QGuiApplication::primaryScreen());
}

} // namespace platform
