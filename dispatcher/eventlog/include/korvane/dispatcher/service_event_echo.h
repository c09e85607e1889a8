// The foreground daemon's copy of its event log: while the echo is on, every entry that
// LogServiceEvent writes also goes to standard error, as the line syslog receives, so an
// operator (or the service manager's journal) sees the entries of a foreground run. Safe
// from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::dispatcher {

void SetServiceEventEcho(bool on);

// Writes the entry's line to standard error when the echo is on (one write per line).
void EchoServiceEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                      std::string_view text);

}  // namespace korvane::dispatcher
