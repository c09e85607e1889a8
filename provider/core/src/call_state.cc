/*
 * Moves the call slots of a line through their states and tells TAPI of it through the line's
 * event procedure. A call without a handle first gets a slot and is announced with LINE_NEWCALL;
 * only if that yields a handle does ChangeState store the state and send LINE_CALLSTATE. A slot is
 * free when its state is kFreeCallSlot and its handle is null; the same state with a handle marks
 * a reservation, which NewCallSlot leaves alone.
 */
#include "korvane/provider/call_state.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "korvane/platform/clock.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {
namespace {

constexpr DWORD kOriginUnknown = 0x10;  // LINECALLORIGIN_UNKNOWN
constexpr std::uint16_t kResourceCategory = 28;

void LineEvent(LINE_STRUCTURE& line, tapi::HTAPICALL htCall, DWORD message, tapi::DWORD_PTR p1,
               tapi::DWORD_PTR p2 = 0, tapi::DWORD_PTR p3 = 0) {
  // Without an event procedure the event is dropped; a new call then gets no handle and
  // AnnounceNewCall returns false.
  if (line.lpfnEventProc != nullptr) line.lpfnEventProc(line.htLine, htCall, message, p1, p2, p3);
}

DWORD StationOf(const LINE_STRUCTURE& line) {
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < stations; ++i) {
    // Compares addresses, not contents, so the line must be the very object that the line table
    // owns.
    if (Core().LineTable[i].get() == &line) return i;
  }
  return kNoStation;
}

// No slot left: the call is lost for this line, with the call states as evidence.
void MaxCallsExceeded(const LINE_STRUCTURE& line) {
  const DWORD i = StationOf(line);
  // For an unknown switch CheckStationSwitch has already written its own error, so this one is
  // left out.
  if (i == kNoStation || !CheckStationSwitch("SetCallState", i)) return;
  const char* device = Core().XeltCfg.szStationID[i];
  const std::string number(device, ::strnlen(device, kStationIdSize));
  DebugText(
      "\n\nXelt_3rd.TSP: ERROR, SetCallState, MAX_CALLS exceeded for DeviceID = \"%s\", "
      "dwDevice = %08lxH (%ld) \n\n",
      number.c_str(), Core().LineDeviceID[i], Core().LineDeviceID[i]);
  const std::string text = FormatText("in SetCallState for DeviceID = \"%s\"", number.c_str());
  // The states of all MAX_CALLS slots go along as raw data, showing what occupied them.
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, kResourceCategory, 1041,
                text.c_str(), sizeof(DWORD) * MAX_CALLS, line.dwCallState.data());
}

DWORD NewCallSlot(const LINE_STRUCTURE& line) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    // The slot in ConfCall is skipped even when it looks free, so that a new call does not take
    // the conference's place.
    if (line.dwCallState[i] == kFreeCallSlot && line.htCall[i] == nullptr &&
        static_cast<LONG>(i) != line.ConfCall) {
      return i;
    }
  }
  return MAX_CALLS;
}

// LINE_NEWCALL for the slot; true when TAPI took the call (stored its handle).
bool AnnounceNewCall(LINE_STRUCTURE& line, DWORD iCall) {
  const auto hdCall = reinterpret_cast<tapi::DWORD_PTR>(HdCallOf(line, iCall));
  LineEvent(line, nullptr, tapi::LINE_NEWCALL, hdCall, hdCall);
  // The handle must be read again after LINE_NEWCALL, as it is filled in while the event procedure
  // runs. If it is still null, the slot keeps its free state and can be chosen again.
  if (line.htCall[iCall] == nullptr) return false;
  line.dwNewCallTickCount[iCall] = platform::TickCount();
  LineEvent(line, nullptr, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_OTHER);
  LineEvent(line, nullptr, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OTHER);
  LineEvent(line, nullptr, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_NUMCALLS);
  LineEvent(line, nullptr, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_NUMCALLS);
  return true;
}

void ChangeState(LINE_STRUCTURE& line, DWORD iCall, DWORD dwCallState, DWORD dwCallStateMode) {
  // A repeat of the same state and mode sends no event and leaves the entry time as it was; a
  // change of the mode alone counts as a change.
  if (line.dwCallState[iCall] == dwCallState && line.dwCallStateMode[iCall] == dwCallStateMode)
    return;
  // Stored before the event goes out, so code run from the event procedure already finds the new
  // state.
  line.dwCallState[iCall] = dwCallState;
  line.dwCallStateMode[iCall] = dwCallStateMode;
  line.tStateEntryTime[iCall] = platform::CurrentClock().UtcTime();
  LineEvent(line, line.htCall[iCall], tapi::LINE_CALLSTATE, dwCallState, dwCallStateMode,
            tapi::LINEMEDIAMODE_INTERACTIVEVOICE);
}

}  // namespace

void SetCallState(LINE_STRUCTURE& line, DWORD dwCallState, DWORD dwCallStateMode,
                  tapi::HTAPICALL htCall) {
  if (htCall == nullptr) {
    // A call that is already over and was never announced is not presented to TAPI just to end it.
    if (dwCallState == tapi::LINECALLSTATE_IDLE) return;
    const DWORD iCall = NewCallSlot(line);
    if (iCall == MAX_CALLS) {
      MaxCallsExceeded(line);
      return;
    }
    if (AnnounceNewCall(line, iCall)) ChangeState(line, iCall, dwCallState, dwCallStateMode);
    return;
  }
  // A handle that no slot holds changes nothing.
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (line.htCall[i] == htCall) {
      ChangeState(line, i, dwCallState, dwCallStateMode);
      return;
    }
  }
}

void SetCallStateOfSlot(LINE_STRUCTURE& line, DWORD iCall, DWORD dwCallState,
                        DWORD dwCallStateMode) {
  if (iCall >= MAX_CALLS) return;
  // A slot with a handle, a reserved one included, is not announced again and goes straight to the
  // state change.
  if (line.htCall[iCall] == nullptr) {
    if (dwCallState == tapi::LINECALLSTATE_IDLE || !AnnounceNewCall(line, iCall)) return;
  }
  ChangeState(line, iCall, dwCallState, dwCallStateMode);
}

void ResetCallSlot(LINE_STRUCTURE& line, DWORD iCall, bool keepReservation) {
  if (iCall >= MAX_CALLS) return;
  line.dwCallState[iCall] = kFreeCallSlot;
  line.dwCallStateMode[iCall] = 0;
  // With keepReservation the handle, origin, tick count and request id survive while the state
  // becomes free, which is the combination IsReservationOf looks for.
  if (!keepReservation) {
    line.dwOrigin[iCall] = kOriginUnknown;
    line.htCall[iCall] = nullptr;
    line.dwNewCallTickCount[iCall] = platform::TickCount();
    line.dwReservationRequestID[iCall] = 0;
  }
  line.dwReason[iCall] = 0;
  for (auto* text : {&line.CDPN, &line.CGPN, &line.ConnPN, &line.RDPN, &line.RGPN, &line.szTrunk,
                     &line.szTQXTrunk, &line.szOneStepTransferDestAddress,
                     &line.szPrivPartnerConnection_DeviceID, &line.szPrivPartnerDevice_DeviceID,
                     &line.szFirstDestinationCallNumber}) {
    (*text)[iCall].Clear();
  }
  line.szChargeInfo[iCall].Clear();
  line.dwOneStepTransferRequestID[iCall] = 0;
  line.CallID[iCall].Clear();
  line.CallLinkageID[iCall].Clear();
  line.ThreadID[iCall].Clear();
  line.PrivPartnerConnection_CallID[iCall].Clear();
  line.bAnswerNotPossible[iCall] = 0;
  line.bEnteringDistributionOnUCD[iCall] = 0;
  line.dwCallTreatment[iCall] = 0;
  line.dwAppSpecific[iCall] = 0;
  for (auto& entry : line.aszMULAPconnectionList[iCall]) entry.Clear();
  line.tStateEntryTime[iCall] = platform::CurrentClock().UtcTime();
}

bool IsReservationOf(const LINE_STRUCTURE& line, DWORD iCall, DWORD dwRequestID) {
  // Request id 0 means no request, the value ResetCallSlot leaves behind, so it never matches.
  return dwRequestID != 0 && line.dwCallState[iCall] == kFreeCallSlot &&
         line.htCall[iCall] != nullptr && line.dwReservationRequestID[iCall] == dwRequestID;
}

void ReleaseReservationsOf(LINE_STRUCTURE& line, DWORD dwRequestID) {
  // Goes on after a match, because one request may hold several slots.
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) {
    if (IsReservationOf(line, iCall, dwRequestID)) ResetCallSlot(line, iCall);
  }
}

}  // namespace korvane::provider
