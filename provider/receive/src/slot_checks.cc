/*
 * Compares the state of each call slot with the line's own record of its consultation, conference
 * and active calls. For each station CheckLine takes the provider lock, lets CheckSlot visit every
 * slot and gather SlotCounts, and then has CheckBookkeeping judge the line as a whole. That order
 * matters: a leftover ConsultCall or ConfCall can be recognized only when all slots have been
 * counted. Some mismatches are repaired on the spot, others only reported. A line with calls in
 * use finally gets a snapshot request, if its link allows one.
 */
#include "slot_checks.h"

#include <string.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_receive/consistency_check.h"
#include "korvane/provider_requests/device_requests.h"

namespace korvane::provider {
namespace {
constexpr DWORD kConsistencySnapshotFeature = 512;

// The warnings of this phase: number, short form for the trace, text for the event.
struct Warning {
  int number;
  const char* text;
};
constexpr Warning kMultipleTransfers{
    1,
    "multiple OnHoldPendingTransfer call handles (problem can not be fixed by Consistency Check)"};
constexpr Warning kTransferNotConsult{
    2,
    "OnHoldPendingTransfer call handle not registered as ConsultCall (problem has been fixed "
    "by Consistency Check)"};
constexpr Warning kMultipleConferences{
    3,
    "multiple OnHoldPendingConference call handles (problem can not be fixed by Consistency "
    "Check)"};
constexpr Warning kConferenceNotConfCall{
    4,
    "OnHoldPendingConference call handle not registered as ConfCall (problem has been fixed "
    "by Consistency Check)"};
constexpr Warning kConsultNotReset{
    5,
    "ConsultCall not reset after OnHoldPendingTransfer / OnHoldPendingConference call handle "
    "has changed its state (problem has been fixed by Consistency Check)"};
constexpr Warning kActiveCallUnused{
    6,
    "ActiveCall points to unused call handle but there is at least one call handle used "
    "(problem can not be fixed by Consistency Check)"};
constexpr Warning kConfCallNotReset{
    10,
    "ConfCall not reset after OnHoldPendingConference call handle has changed its state "
    "(problem has been fixed by Consistency Check)"};
constexpr Warning kMemberNotRegistered{
    11,
    "Conferenced call handle not registered as ConfMembers (problem can not be fixed by "
    "Consistency Check)"};
constexpr Warning kMembersCorrupt{
    12, "ConfMembers list is corrupt (problem can not be fixed by Consistency Check)"};

std::string Dump(DWORD iLine, DWORD iCall) {
  std::string text;
  Dump_call_slot_entry(text, iLine, iCall);
  return text;
}

// Callers report first and repair afterwards, so the dump is taken before the line is changed.
void Report(const Warning& warning, DWORD iLine, DWORD iCall) {
  const std::string dump = Dump(iLine, iCall);
  DebugText("\n\nXelt_3rd.TSP: WARNING %ld, GarbageCollection: %s\n\n",
            static_cast<std::int32_t>(warning.number), warning.text);
  const std::string text = std::string(warning.text) + "," + dump;
  WriteEventLogDword(kWarningEvent, kConsistencyCategory, 2007, text.c_str(), iLine);
}

// Checks the index only. The slot may still be free, which is why CheckLine looks at its state as
// well.
bool Used(LONG slot) { return slot >= 0 && slot < static_cast<LONG>(MAX_CALLS); }

// For a slot that has a call handle but no state yet. With a time-out of 20 it is left alone up to
// 20000 ms and reset from 20001 ms on; the 32-bit difference stays right when the tick counter
// wraps.
void ReleaseStaleSlot(LINE_STRUCTURE& line, DWORD iLine, DWORD iCall) {
  const std::uint64_t age = DWORD{platform::TickCount() - line.dwNewCallTickCount[iCall]};
  if (age <= std::uint64_t{Core().XeltCfg.dwMaxInvokeTimeOut} * 1000) return;
  // Taken before ResetCallSlot, so the event shows the slot as it was found.
  const std::string dump = Dump(iLine, iCall);
  TspOutputDebugString("\nXelt_3rd.TSP: ERROR, GarbageCollection: CallState Time-Out," + dump);
  const std::string text = "Call State Time-Out (Call State set to Idle)," + dump;
  WriteEventLogDword(kWarningEvent, kConsistencyCategory, 1007, text.c_str(), iLine);
  ResetCallSlot(line, iCall);
}

// Gathered over one line and started afresh for the next. A flag is enough for the pending states,
// since a second such slot is already a warning; conferenced slots are counted to be compared with
// the member list.
struct SlotCounts {
  bool pendingTransfer = false, pendingConference = false, callInUse = false;
  DWORD conferenced = 0;
};

void CheckSlot(LINE_STRUCTURE& line, DWORD iLine, DWORD iCall, SlotCounts& counts) {
  const DWORD state = line.dwCallState[iCall];
  if (state == kFreeCallSlot) {
    if (line.htCall[iCall] != nullptr) ReleaseStaleSlot(line, iLine, iCall);
    return;
  }
  const auto slot = static_cast<LONG>(iCall);
  if (state == tapi::LINECALLSTATE_ONHOLDPENDTRANSFER) {
    // Each further pending slot is reported, and the step below still moves ConsultCall to it:
    // with slots 1 and 3 pending it ends at 3.
    if (counts.pendingTransfer) Report(kMultipleTransfers, iLine, iCall);
    counts.pendingTransfer = true;
    if (line.ConsultCall != slot) {
      Report(kTransferNotConsult, iLine, iCall);
      line.ConsultCall = slot;
    }
  } else if (state == tapi::LINECALLSTATE_ONHOLDPENDCONF) {
    if (counts.pendingConference) Report(kMultipleConferences, iLine, iCall);
    counts.pendingConference = true;
    if (line.ConfCall != slot) {
      Report(kConferenceNotConfCall, iLine, iCall);
      line.ConfCall = slot;
    }
  } else if (state == tapi::LINECALLSTATE_CONFERENCED) {
    ++counts.conferenced;
    if (std::find(line.ConfMembers.begin(), line.ConfMembers.end(), slot) == line.ConfMembers.end())
      Report(kMemberNotRegistered, iLine, iCall);
  }
  // Free slots have returned above and idle ones do not count, so a line with only idle calls gets
  // no snapshot.
  if (state != tapi::LINECALLSTATE_IDLE) counts.callInUse = true;
}

// The slot a conference warning shows.
DWORD ConferenceSlot(const LINE_STRUCTURE& line) {
  for (LONG slot : {line.ConfCall, line.ConfMembers[0], line.ActiveCall, line.ConsultCall}) {
    if (Used(slot)) return static_cast<DWORD>(slot);
  }
  return 0;
}

void CheckBookkeeping(LINE_STRUCTURE& line, DWORD iLine, const SlotCounts& counts) {
  // Counts up to the first empty entry: members 2 and 4, a gap, then 5 count as 2.
  DWORD members = 0;
  while (members < line.ConfMembers.size() && line.ConfMembers[members] != kNoCall) ++members;
  // One listed member without a conferenced slot passes. Two members without a conferenced slot
  // give warning 12 and, if ConfCall is still set, warning 10 and a cleared list.
  if (counts.conferenced != 0 || members != 1) {
    if (members != counts.conferenced) Report(kMembersCorrupt, iLine, ConferenceSlot(line));
    if (counts.conferenced == 0 && line.ConfCall != kNoCall) {
      Report(kConfCallNotReset, iLine, ConferenceSlot(line));
      line.ConfMembers.fill(kNoCall);
      line.ConfCall = kNoCall;
    }
  }
  // ConsultCall may stay set only while some slot is on hold for a transfer or a conference.
  if (!counts.pendingTransfer && !counts.pendingConference && line.ConsultCall != kNoCall) {
    Report(kConsultNotReset, iLine, Used(line.ConsultCall) ? line.ConsultCall : 0);
    line.ConsultCall = kNoCall;
  }
}

// Only in establish mode ESTABLISHCSTAMODE_LINE_LINEDEVSTATE must the link be up as well; the
// range test guards the array access.
bool SnapshotAllowed(DWORD s) {
  if (s == kNoSwitch || !Core().bPhase3Csta) return false;
  return Core().XeltCfg.dwEstablishCSTAMode != ESTABLISHCSTAMODE_LINE_LINEDEVSTATE ||
         (s < kMaxNodes && LinkLayer().LinkEstablished[s] != 0);
}

void CheckLine(DWORD iLine) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  LINE_STRUCTURE* line = Core().LineTable[iLine].get();
  if (line == nullptr) return;
  SlotCounts counts;
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) CheckSlot(*line, iLine, iCall, counts);
  CheckBookkeeping(*line, iLine, counts);
  if (!counts.callInUse) return;
  // The index is checked before it is used to read the state. ActiveCall itself is left unchanged.
  if (!Used(line->ActiveCall) || line->dwCallState[line->ActiveCall] == kFreeCallSlot)
    Report(kActiveCallUnused, iLine, Used(line->ActiveCall) ? line->ActiveCall : 0);
  const DWORD s = SwitchOfStation(iLine);
  if (!SnapshotAllowed(s)) return;
  // The snapshot's result reconciles the call states with the switch's.
  char device[kStationIdSize];
  ::strncpy(device, Core().XeltCfg.szStationID[iLine], sizeof device - 1);
  device[sizeof device - 1] = '\0';
  const DWORD invokeId = C3_Send_CSTA_Snapshot_device(device, s);
  if (invokeId != 0)
    fill_invokeIDtable(invokeId, CSTA3V6::kSnapshotDevice, 0, iLine, kConsistencySnapshotFeature);
}

}  // namespace

void CheckCallSlotsOfAllLines() {
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < stations; ++i) {
    const char* number = Core().XeltCfg.szStationID[i];
    // Only the exact text "---" marks an unused entry; "---1" would count as configured.
    const bool configured = number[0] != '\0' && ::strncmp(number, "---", kStationIdSize) != 0;
    {
      // The inner scope gives the lock back before CheckLine takes it itself.
      std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
      // An entry without a number skips the switch check but still reaches CheckLine, which
      // returns at once if no line is open there.
      if (configured && !CheckStationSwitch("GarbageCollection", i)) continue;
    }
    CheckLine(i);
  }
}

}  // namespace korvane::provider
