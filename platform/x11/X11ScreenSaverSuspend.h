#pragma once

#include <functional>
#include <optional>

// The X server's own screen saver (and its power saving), held off through the
// MIT-SCREEN-SAVER extension on Qt's connection.
namespace platform::x11 {

// Suspends the server's screen saver and hands back the step that lets it run again; none
// when this is no X11 session or the server lacks the extension. The server ends the
// suspension by itself when the connection closes.
std::optional<std::function<void()>> suspendScreenSaver();

} // namespace platform::x11
