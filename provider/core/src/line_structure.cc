/*
 * Puts a line record into its starting state, releases it, and turns a call handle back into a
 * slot number. InitLineStructure resets the line-wide fields and runs ClearCallSlot over the
 * MAX_CALLS slots of the parallel per-call arrays, where one index stands for one call.
 * FreeLineStructure empties the connection list and destroys the record while holding the
 * provider-wide lock. CallSlotOf relies on call handles being addresses of elements of the
 * record's htCall array, so a handle has meaning only for the record that contains it.
 */
#include "korvane/provider/line_structure.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "korvane/platform/clock.h"
#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/safe_format.h"
#include "korvane/provider/switch_lookups.h"

namespace korvane::provider {
namespace {

// The filter record at open (a set bit filters the event out): word 4 holds the physical
// device features buttonInformation, buttonPress, hookswitch and messageWaiting (0xD4), word 5
// the logical device features doNotDisturb and forwarding (0x1800); word 10 lies beyond the
// eight words the request builders read.
constexpr std::array<DWORD, kMonitorFilterWords> kInitialMonitorFilter{0, 0, 0,   212, 6144, 0, 0,
                                                                       0, 0, 112, 0,   0,    0};

// In TAPI's field order: dial pause, dial speed, digit duration and dial tone wait, in
// milliseconds, so the wait is one minute.
constexpr tapi::LINEDIALPARAMS kInitialDialParams{2000, 95, 95, 60000};

// Takes the tick and the time from the caller so that the slots cleared in one pass carry
// identical stamps.
void ClearCallSlot(LINE_STRUCTURE& line, DWORD iCall, DWORD tick, const tapi::SYSTEMTIME& now) {
  line.dwCallState[iCall] = kFreeCallSlot;
  line.dwOrigin[iCall] = tapi::LINECALLORIGIN_UNKNOWN;
  line.htCall[iCall] = nullptr;
  line.dwReason[iCall] = 0;
  for (auto* party : {&line.CDPN, &line.CGPN, &line.ConnPN, &line.RDPN, &line.RGPN, &line.szTrunk,
                      &line.szTQXTrunk, &line.szOneStepTransferDestAddress,
                      &line.szPrivPartnerConnection_DeviceID, &line.szPrivPartnerDevice_DeviceID,
                      &line.szFirstDestinationCallNumber}) {
    (*party)[iCall].Clear();
  }
  line.dwOneStepTransferRequestID[iCall] = 0;
  line.dwReservationRequestID[iCall] = 0;
  line.CallID[iCall].Clear();
  line.CallLinkageID[iCall].Clear();
  line.ThreadID[iCall].Clear();
  line.PrivPartnerConnection_CallID[iCall].Clear();
  line.szChargeInfo[iCall].Clear();
  line.bAnswerNotPossible[iCall] = 0;
  line.bEnteringDistributionOnUCD[iCall] = 0;
  line.dwCallTreatment[iCall] = 0;
  line.dwNewCallTickCount[iCall] = tick;
  line.tStateEntryTime[iCall] = now;
  for (auto& entry : line.aszMULAPconnectionList[iCall]) entry.Clear();
}

// The length is bounded because a number that fills its field may have no terminator. The caller
// must check iLine first, and the view points into the configuration itself.
std::string_view StationNumber(DWORD iLine) {
  return {Core().XeltCfg.szStationID[iLine],
          ::strnlen(Core().XeltCfg.szStationID[iLine], kStationIdSize)};
}

}  // namespace

void InitLineStructure(LINE_STRUCTURE& line, DWORD iLine) {
  static std::atomic<std::uint64_t> lastOpenSerial{0};
  // The atomic increment gives each initialisation its own serial, starting at 1, even when lines
  // are opened concurrently or a record is initialised again.
  line.openSerial = ++lastOpenSerial;
  line.htLine = nullptr;
  const DWORD tick = platform::TickCount();
  const tapi::SYSTEMTIME now = platform::CurrentClock().UtcTime();
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) ClearCallSlot(line, iCall, tick, now);

  line.ActiveCall = 0;
  // Slot 0 is a valid index, so the absence of a call needs its own marker rather than 0.
  line.ConsultCall = kNoCall;
  line.ConfCall = kNoCall;
  line.ConfMembers.fill(kNoCall);
  line.DialParams = kInitialDialParams;
  line.CrossRefID.Clear();
  line.szForwardDestination.Clear();
  line.dwForwardState = 0;
  line.bDoNotDisturb = 0;
  line.bMessageWaiting = 0;
  line.bInService = 0;
  line.bIsTrunk = 0;
  line.bIsACDGroup = 0;
  // The range check protects the station array read in StationNumber. For other systems and higher
  // lines both flags keep the 0 set above, as they do when the lookups answer -1.
  if ((Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5) && iLine < kMaxStations) {
    const std::string_view number = StationNumber(iLine);
    line.bIsTrunk = fn_xlt_GetMorvaIDForTrunk(number, false, 0) != -1;
    line.bIsACDGroup = fn_xlt_GetMorvaIDForACDGrp(number) != -1;
  }
  line.bInitialQueryDone = 0;
  line.bForwardingQueryCompleted = 0;
  line.bMessageWaitingQueryCompleted = 0;
  line.dwAddressDevSpecific = 0;
  line.dwLineDevSpecific = 0;
  line.RepeatQuery.fill(0);
  line.dwExtVersion = 0;
  line.bRemoved = 0;
  line.MonitorFilter = kInitialMonitorFilter;
  line.CONNECTION_CLIST.clear();
  char trace[kFormatBufferSize];
  wsprintf_PS(trace, "\nXelt_3rd.TSP: InitLineStructure, new CONNECTION_CLIST (1), iLine = %lu\n",
              iLine);
  TspOutputDebugString(trace);
  line.bSFRFormat = 0;
  for (auto& entry : line.aszLineMULAPconnectionList) entry.Clear();
}

void FreeLineStructure(std::unique_ptr<LINE_STRUCTURE> line) {
  if (!line) return;
  std::lock_guard lock(Core().CRITICALSECTIONFORALLTSPIAPI);
  DWORD removed = 0;
  while (!line->CONNECTION_CLIST.empty()) {
    Dump_connection_clist_entry(line->CONNECTION_CLIST.back(), "FreeLineStructure",
                                "!CONNECTION_CLIST.IsEmpty => CONNECTION_CLIST.RemoveTail");
    line->CONNECTION_CLIST.pop_back();
    ++removed;
  }
  char trace[kFormatBufferSize];
  wsprintf_PS(trace,
              "\nXelt_3rd.TSP: FreeLineStructure, CONNECTION_CLIST entries removed: %lu, "
              "CONNECTION_CLIST.GetCount() = %lu\n",
              removed, static_cast<DWORD>(line->CONNECTION_CLIST.size()));
  TspOutputDebugString(trace);
  // Destroys the record explicitly while the lock is held; a parameter left to its own destructor
  // would outlive the local lock guard and be freed after the unlock.
  line.reset();
}

// Works on addresses alone and never dereferences the handle. With 8-byte elements, a handle 24
// bytes past the start gives slot 3, one 20 bytes past it fails the remainder test, and MAX_CALLS
// is the answer for no slot.
DWORD CallSlotOf(const LINE_STRUCTURE& line, tapi::HDRVCALL hdCall) {
  const auto first = reinterpret_cast<std::uintptr_t>(line.htCall.data());
  const auto address = reinterpret_cast<std::uintptr_t>(hdCall);
  // Must come before the unsigned subtraction, which would wrap for a lower address.
  if (address < first) return MAX_CALLS;
  const std::uintptr_t offset = address - first;
  if (offset % sizeof(tapi::HTAPICALL) != 0) return MAX_CALLS;
  const std::uintptr_t slot = offset / sizeof(tapi::HTAPICALL);
  return slot < MAX_CALLS ? static_cast<DWORD>(slot) : MAX_CALLS;
}

}  // namespace korvane::provider
