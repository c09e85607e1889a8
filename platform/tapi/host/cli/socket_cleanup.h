// The host's socket file goes with the host: a normal end removes it (LocalServer::Stop);
// Ctrl-C, a hang-up, a termination or an abort would leave it behind in the root.
#pragma once

#include <filesystem>

namespace korvane::tapi::host {

// From now on, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT remove `socket` and then end
// the process as the signal would have. Call once, on the main thread, after the host has
// started listening on `socket`.
void RemoveSocketOnFatalSignals(const std::filesystem::path& socket);

}  // namespace korvane::tapi::host
