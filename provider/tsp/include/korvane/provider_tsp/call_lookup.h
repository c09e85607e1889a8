// The open line a line handle names, station or extended-services: a line in LineTable
// (station slot order), then in ExtLineTable. The line, address and device-specific
// functions that serve both kinds look their line up here; call handles are found with
// FindCall (handle_lookup.h).
//
// Thread rules: under the provider lock.
#pragma once

#include <optional>

#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

// None for null or a handle of no open line.
std::optional<LineDevice> OpenLineOf(tapi::HDRVLINE hdLine);

}  // namespace korvane::provider
