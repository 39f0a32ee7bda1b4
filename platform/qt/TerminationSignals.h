#pragma once

namespace platform {

// Makes SIGTERM, SIGINT and SIGHUP quit the application through its event loop, so the
// usual shutdown runs (the global shortcut is released) when the session ends or the
// user kills Nuvel.
void quitOnTerminationSignals();

} // namespace platform
