#include "platform/WindowFunctions.h"
#include "platform/WindowStanding.h"
#include "platform/Workspaces.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowManagerWatch.h"

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct Free {
    void operator()(void *reply) const { std::free(reply); }
};

// The _NET_WM_STATE atoms the window asks for.
std::vector<xcb_atom_t> statesOf(xcb_connection_t *connection, WindowStanding::Kind kind)
{
    std::vector<const char *> names{"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    if (kind == WindowStanding::Kind::panel) {
        names.push_back("_NET_WM_STATE_ABOVE");
        // Where a window manager keeps all-workspaces as a state (KWin, mutter) rather
        // than as the desktop number alone.
        names.push_back("_NET_WM_STATE_STICKY");
    }
    std::vector<xcb_atom_t> atoms;
    for (const char *name : names)
        if (const xcb_atom_t atom = x11::atom(connection, name); atom != XCB_ATOM_NONE)
            atoms.push_back(atom);
    return atoms;
}

// Before the window is mapped the states are a property, merged with what is there: Qt
// merges its own into it when it maps the window.
void addStateProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t stateAtom,
                      const std::vector<xcb_atom_t> &wanted)
{
    std::vector<xcb_atom_t> states;
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (reply && reply->format == 32) {
        const auto *held = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        states.assign(held, held + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const xcb_atom_t atom : wanted)
        if (std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
}

} // namespace

WindowStanding::WindowStanding(QWidget *window, Kind kind)
    : QObject(window)
    , window_(window)
    , kind_(kind)
{
    if (!x11::connection())
        return;
    auto *watch = new x11::X11WindowManagerWatch(xcb_window_t(window->winId()), this);
    watch_ = watch;
    connect(watch, &x11::X11WindowManagerWatch::changed, this, [this] {
        awaitingNewManager_ = true;
        reassert();
    });
    // The new manager may take the window in after it has named itself: then the
    // requests reach a manager that knows the window.
    connect(watch, &x11::X11WindowManagerWatch::reparented, this, [this] {
        if (awaitingNewManager_) {
            awaitingNewManager_ = false;
            reassert();
        }
    });
}

WindowStanding::~WindowStanding() = default;

void WindowStanding::reassert()
{
    xcb_connection_t *connection = x11::connection();
    if (!connection || !window_->testAttribute(Qt::WA_WState_Created))
        return;
    const auto id = xcb_window_t(window_->winId());
    const xcb_atom_t stateAtom = x11::atom(connection, "_NET_WM_STATE");
    if (stateAtom == XCB_ATOM_NONE)
        return;
    const std::vector<xcb_atom_t> states = statesOf(connection, kind_);
    if (kind_ == Kind::panel) {
        offerFixedWindowFunctions(window_, Minimise::withheld);
        showOnAllWorkspaces(window_);
    }
    if (!window_->isVisible()) {
        addStateProperty(connection, id, stateAtom, states);
        xcb_flush(connection);
        return;
    }
    if (kind_ == Kind::panel) {
        // WORKAROUND: KWin offers minimising a window that is transient for its group (Qt
        // makes every tool window one) whenever no other window of the group is shown,
        // whatever its Motif hints say; a window that stands alone it judges by its type,
        // and a utility window it does not minimise. Qt sets the hint again on each show.
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    // EWMH: a mapped window asks through the root, two states a message.
    constexpr uint32_t add = 1;
    constexpr uint32_t fromAnApplication = 1;
    for (std::size_t i = 0; i < states.size(); i += 2) {
        const uint32_t second = i + 1 < states.size() ? states[i + 1] : 0;
        x11::askWindowManager(connection, id, stateAtom,
                              {add, states[i], second, fromAnApplication, 0});
    }
}

} // namespace platform
