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

} // namespace platform
