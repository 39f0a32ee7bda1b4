#pragma once

class QWidget;

namespace platform {

enum class Minimise { withheld, offered };

// Asks the window manager to offer only moving and closing a window of fixed size, and
// minimising where `minimise` says so: a title bar without maximise, no resizing. Call it
// once the native window exists (after winId()); Qt writes its own hint again when the
// window's flags change. Some window managers keep buttons of their own (openbox always
// draws minimise).
void offerFixedWindowFunctions(QWidget *window, Minimise minimise);

// Raises a shown window and makes it the active one, as the user asked just now (through
// the tray, the shortcut or `nuvel --breathe`). On X11 the request carries the server's
// current time, so a window manager that holds back requests older than the user's last
// action elsewhere (GNOME's, also under XWayland) grants it; a window not yet mapped gets
// it once it is. Elsewhere it is Qt's own request.
void bringForward(QWidget *window);

// Asks the window manager for a title bar in the window's own theme, where it draws title
// bars from the GTK theme (GNOME's mutter reads _GTK_THEME_VARIANT). Does nothing before
// the native window exists.
void setTitleBarTheme(QWidget *window, bool dark);

} // namespace platform
