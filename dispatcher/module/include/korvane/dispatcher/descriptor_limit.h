// The open-file limit of the dispatcher: each client connection holds a descriptor, and a
// start under a small soft limit (1,024 under systemd's default) would leave later clients
// waiting in the listener's backlog.
#pragma once

#include <cstdint>

namespace korvane::dispatcher {

// Raises the process's soft RLIMIT_NOFILE to its hard limit; the soft limit in force
// afterwards (unchanged when it cannot be raised).
std::uint64_t RaiseDescriptorLimit();

}  // namespace korvane::dispatcher
