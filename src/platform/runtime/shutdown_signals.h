// The system's requests to end the program, brought to the event loop.
#pragma once

#include <functional>

namespace platform {

// SIGTERM, SIGINT and SIGHUP become a call of onSignal on the thread running the Qt event loop,
// after the current work (self-pipe + QSocketNotifier; the signal handler only writes a byte).
// Installing again replaces the handler; UninstallShutdownSignals restores the default actions.
// Signals that arrive together make one call. Call both from the event loop's thread, with a
// QCoreApplication in place.
void InstallShutdownSignals(std::function<void()> onSignal);
void UninstallShutdownSignals();

}  // namespace platform
