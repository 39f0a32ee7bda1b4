#pragma once

class QWidget;

namespace platform {

// Keeps a window on every workspace of the desktop, where the window manager allows.
// Call it before the window is first shown and again after it is mapped.
void showOnAllWorkspaces(QWidget *window);

} // namespace platform
