#include "platform/WindowFunctions.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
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

} // namespace

void offerFixedWindowFunctions(QWidget *window, Minimise minimise)
{
    // Only X11 window managers read this hint; elsewhere the compositor decides.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char name[] = "_MOTIF_WM_HINTS";
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    const xcb_atom_t hintsAtom = reply->atom;
    std::free(reply);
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

} // namespace platform
