/*
 * Resolves the opaque call and line handles TAPI passes in to station slots by scanning the line
 * tables. Handles are compared against the open lines and not dereferenced here, so a stale one
 * ends as not found.
 */
#include "korvane/provider_tsp/handle_lookup.h"

#include <algorithm>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/tspi_entry.h"

namespace korvane::provider {
namespace {

// Caps the scans at the table size, whatever count the configuration holds.
DWORD NumStations() { return std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations); }

// The step tells the failing spot in the trace: 2 for a null handle, 1 for a handle that matched
// no line.
tapi::LONG LineNotFound(std::string_view function, int step) {
  if (DebugOutputOn()) {
    TspOutputDebugString("Xelt_3rd: ERROR, " + std::string(function) + ", hdLine not found," +
                         std::to_string(step) + "\n");
  }
  return tapi::LINEERR_INVALLINEHANDLE;
}

}  // namespace

std::optional<CallSlotRef> FindCall(tapi::HDRVCALL hdCall) {
  if (hdCall == nullptr) return std::nullopt;
  const DWORD numStations = NumStations();
  for (DWORD i = 0; i < numStations; ++i) {
    LINE_STRUCTURE* line = Core().LineTable[i].get();
    if (line == nullptr) continue;
    // A slot number of MAX_CALLS or more means this line does not hold the call, so the scan moves
    // on.
    const DWORD iCall = CallSlotOf(*line, hdCall);
    if (iCall < MAX_CALLS) return CallSlotRef{i, iCall, line};
  }
  return std::nullopt;
}

// Returns MAX_CALLS for a null handle or line, so callers test the result against that bound
// before using it as an index.
DWORD FindCallOnSameLine(const CallSlotRef& first, tapi::HDRVCALL hdCall) {
  if (hdCall == nullptr || first.line == nullptr) return MAX_CALLS;
  return CallSlotOf(*first.line, hdCall);
}

// Writes *iLine only when it returns 0.
tapi::LONG FindStationLine(std::string_view function, tapi::HDRVLINE hdLine, DWORD* iLine) {
  if (hdLine == nullptr) return LineNotFound(function, 2);
  const DWORD numStations = NumStations();
  for (DWORD i = 0; i < numStations; ++i) {
    if (Core().LineTable[i] && HdLineOf(Core().LineTable[i].get()) == hdLine) {
      *iLine = i;
      return 0;
    }
  }
  const auto isExtended = [hdLine](const std::unique_ptr<EXT_LINE_STRUCTURE>& line) {
    return line && reinterpret_cast<tapi::HDRVLINE>(line.get()) == hdLine;
  };
  // An extended line is a valid handle without a station slot, so it gets "operation unavailable"
  // rather than "invalid handle".
  if (std::any_of(Core().ExtLineTable.begin(), Core().ExtLineTable.end(), isExtended)) {
    return TspiError(function, 501, tapi::LINEERR_OPERATIONUNAVAIL);
  }
  return LineNotFound(function, 1);
}

}  // namespace korvane::provider
