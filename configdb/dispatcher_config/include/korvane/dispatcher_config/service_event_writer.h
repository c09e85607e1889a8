// Where the dispatcher configuration writes its event-log entries. By default they go to
// the event log under the source "QVRService" with the one text as insertion string; the
// dispatcher installs its own writer (LogServiceEvent) so that all its entries take one
// road. Set the writer before other threads use configurations.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::configdb {

// Returns 1 when the entry was written, else 0.
using ServiceEventWriter = int (*)(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                                   std::string_view text);

// Installs the writer; null restores the default.
void SetServiceEventWriter(ServiceEventWriter writer);

int WriteServiceEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                      std::string_view text);

// The category and id of the configuration's entries (category "Configuration",
// message "Configuration-Data: %1").
inline constexpr std::uint16_t kConfigurationEventCategory = 6;
inline constexpr std::uint32_t kConfigurationDataEventId = 0xC0000FA1;

}  // namespace korvane::configdb
