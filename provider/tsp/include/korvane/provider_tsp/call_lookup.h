// The open line a line handle names and the call slot a call handle names, as the line,
// address and call functions look them up: a line in LineTable (station slot order), then in
// ExtLineTable; a call by scanning the 152 slots of every open station line (station slot
// order, slot order). A free slot is still a slot: its handle stays valid while the line is
// open.
//
// Thread rules: under the provider lock; the record pointers are valid while it is held.
#pragma once

#include <optional>

#include "korvane/provider/line_structure.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct FoundCall {
  tapi::DWORD station;  // the line's station slot
  tapi::DWORD slot;     // the call slot, below MAX_CALLS
  LINE_STRUCTURE* line;
};

// None for null or a handle of no open line.
std::optional<LineDevice> OpenLineOf(tapi::HDRVLINE hdLine);
// None for null or a handle of no call slot.
std::optional<FoundCall> CallSlotOfHandle(tapi::HDRVCALL hdCall);

}  // namespace korvane::provider
