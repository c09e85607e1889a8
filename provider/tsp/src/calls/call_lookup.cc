/*
 * Turns a line handle back into its table index by searching the open stations first and then the
 * open node entries.
 */
#include "korvane/provider_tsp/call_lookup.h"

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"

namespace korvane::provider {

std::optional<LineDevice> OpenLineOf(tapi::HDRVLINE hdLine) {
  if (hdLine == nullptr) return std::nullopt;
  for (DWORD i = 0; i < kMaxStations; ++i) {
    if (Core().LineTable[i] && HdLineOf(Core().LineTable[i].get()) == hdLine)
      return LineDevice{false, i};
  }
  // Here the handle is the address of the table's object itself.
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    if (Core().ExtLineTable[s] &&
        reinterpret_cast<tapi::HDRVLINE>(Core().ExtLineTable[s].get()) == hdLine) {
      return LineDevice{true, s};
    }
  }
  return std::nullopt;
}

}  // namespace korvane::provider
