/*
 * Finds the slot behind a TAPI line or call handle by searching the line tables; a null or
 * unmatched handle gives nullopt.
 */
#include "korvane/provider_tsp/call_lookup.h"

#include "korvane/provider/device_tables.h"

namespace korvane::provider {

std::optional<LineDevice> OpenLineOf(tapi::HDRVLINE hdLine) {
  if (hdLine == nullptr) return std::nullopt;
  for (DWORD i = 0; i < kMaxStations; ++i) {
    if (LineTable[i] && HdLineOf(LineTable[i].get()) == hdLine) return LineDevice{false, i};
  }
  // A line in ExtLineTable has its structure's address as its handle, so the comparison never has
  // to dereference hdLine.
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    if (ExtLineTable[s] && reinterpret_cast<tapi::HDRVLINE>(ExtLineTable[s].get()) == hdLine) {
      return LineDevice{true, s};
    }
  }
  return std::nullopt;
}

std::optional<FoundCall> CallSlotOfHandle(tapi::HDRVCALL hdCall) {
  if (hdCall == nullptr) return std::nullopt;
  for (DWORD i = 0; i < kMaxStations; ++i) {
    LINE_STRUCTURE* line = LineTable[i].get();
    if (line == nullptr) continue;
    // A result of MAX_CALLS or more means that this line has no such call.
    const DWORD slot = CallSlotOf(*line, hdCall);
    if (slot < MAX_CALLS) return FoundCall{i, slot, line};
  }
  return std::nullopt;
}

}  // namespace korvane::provider
