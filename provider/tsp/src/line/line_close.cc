// TSPI_lineClose: the line's requests fail first; a station line's monitor is stopped and
// its record freed; a removed neutral line gives its slot back once no device of it is open.
#include <algorithm>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/line_requests.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineClose";
constexpr DWORD kModeLineDevState = 2;

// Completes with an error each invoke that is in use, is a line request and belongs to station i.
// The scan starts at ID 1 and stops early once the table holds nothing in use.
void FailRequestsOfLine(DWORD i) {
  for (DWORD id = 1; id <= kMaxInvokeId && Core().InvokeIDtable.InUseCount() != 0; ++id) {
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    // The flag must match too, since dwLinePhone by itself does not say that the entry is a line
    // request.
    if (entry.bInUse && entry.dwFlag == kLineRequest && entry.dwLinePhone == i) {
      asyncCompletion(id, tapi::LINEERR_OPERATIONFAILED);
    }
  }
}

// A driver handle is the address of the line's record. It is only compared with the table's
// pointers, not dereferenced, so an unknown handle merely finds no slot.
template <typename Table>
std::optional<DWORD> SlotOf(const Table& table, tapi::HDRVLINE hdLine, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    if (table[i] && reinterpret_cast<tapi::HDRVLINE>(table[i].get()) == hdLine) return i;
  }
  return std::nullopt;
}

LONG CloseStationLine(DWORD i) {
  FailRequestsOfLine(i);
  // Comes before the switch number is used, because that number indexes LinkEstablished below.
  if (!CheckStationSwitch(kFunction, i))
    return TspiError(kFunction, 6, tapi::LINEERR_OPERATIONFAILED);
  const DWORD s = SwitchOfStation(i);
  if (LONG overrun = CheckQueueForLine(kFunction, s); overrun != 0) return overrun;
  if (LinkLayer().LinkEstablished[s] != 0 && Core().bPhase3Csta) StopLineMonitor(i, s);
  // Read now because the record is given up on the next line.
  const bool removed = Core().LineTable[i]->bRemoved != 0;
  FreeLineStructure(std::move(Core().LineTable[i]));
  PHONE_STRUCTURE* phone = Core().PhoneTable[i].get();
  // Unless the mode is kModeLineDevState, an open phone on the station is told it is disconnected.
  // In that mode an open phone is left alone.
  if (Core().XeltCfg.dwEstablishCSTAMode != kModeLineDevState && phone != nullptr) {
    // The phone's events came through the line's monitor.
    phone->dwStatusFlags = 0;
    phone->lpfnEventProc(phone->htPhone, tapi::PHONE_STATE, tapi::PHONESTATE_DISCONNECTED, 0, 0);
  } else if (removed && phone == nullptr) {
    // A removed line's slot is released only when no phone is open on it, as the phone table uses
    // the same index.
    EmptyStationSlot(i);
  }
  return 0;
}

}  // namespace
}  // namespace korvane::provider

// Station lines are searched first, then extended lines if those services are on. A handle found
// in neither table is an error, so closing the same handle twice fails the second time unless a
// new record has taken that address.
extern "C" LONG TSPI_lineClose(tapi::HDRVLINE hdLine) {
  TspiEntry entry(kFunction);
  if (hdLine == nullptr) return TspiError(kFunction, 1, tapi::LINEERR_OPERATIONFAILED);
  const DWORD numStations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  if (std::optional<DWORD> i = SlotOf(Core().LineTable, hdLine, numStations))
    return CloseStationLine(*i);
  if (Core().bExtendedServices) {
    if (std::optional<DWORD> s = SlotOf(Core().ExtLineTable, hdLine, kMaxNodes)) {
      // Extended lines have no monitor to stop, so dropping the record is all that closing takes.
      Core().ExtLineTable[*s].reset();
      return 0;
    }
  }
  return TspiError(kFunction, 2, tapi::LINEERR_OPERATIONFAILED);
}
