#pragma once

namespace platform {

// Nuvel draws every window in software. On Wayland, Qt 6.4 loads its EGL client-buffer
// integration (and the whole GL driver with it, tens of megabytes) only to learn whether
// it may draw window decorations; turning its own decorations off spares that. Windows
// keep the compositor's title bars where it draws them (KDE, sway and others that offer
// server-side decorations); elsewhere titled windows show no title bar of Qt's.
// Call before the application object exists. A value the user set is kept; programs
// Nuvel starts get the environment without this setting (see ChildEnvironment.h).
void drawInSoftwareOnly();

} // namespace platform
