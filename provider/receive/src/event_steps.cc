/*
 * Supplies the first steps of an event handler: unpacking the report, finding the monitored line
 * and finding or choosing the call's slot. EventReportOf gives the argument whose cross reference
 * FindEventLine turns into a station slot. A call that is not found on that line gets a slot from
 * AllocateCallSlot. MAX_CALLS means no slot throughout, so callers must test for it before they
 * index the line's arrays. When a line is full, the failure goes to the extended line, the debug
 * output and the event log.
 */
#include "korvane/provider_receive/event_steps.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "event_line_index.h"
#include "korvane/gen/operations.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_requests/call_search.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {
constexpr std::uint16_t kLinkCategory = 6;
constexpr std::uint16_t kResourceCategory = 28;

// The length is bounded because a number may fill its whole field without a terminator.
std::string StationNumber(DWORD iLine) {
  const char* number = Core().XeltCfg.szStationID[iLine];
  return {number, ::strnlen(number, kStationIdSize)};
}

// The slot the call would take, never the one ConfCall names: the lowest reservation (free
// with a TAPI handle), since the request's call is the one the line waits for and a slot
// freed below it since (an idle call closed) must not take that call as a new one; else the
// lowest free slot.
DWORD FreeSlot(const LINE_STRUCTURE& line) {
  // With slots 0 and 2 free and a handle only in slot 2, the result is 2; without that handle it
  // is 0.
  DWORD lowestFree = MAX_CALLS;
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (line.dwCallState[i] != kFreeCallSlot || static_cast<LONG>(i) == line.ConfCall) continue;
    if (line.htCall[i] != nullptr) return i;
    if (lowestFree == MAX_CALLS) lowestFree = i;
  }
  return lowestFree;
}

// The switch of the line's Extended Services Line; kNoSwitch, reported, when it has none.
DWORD ExtendedServicesSwitch(DWORD iLine, const char* handler) {
  // A single-node system uses index 0 without looking up the station's switch.
  if (!IsMultiNodeSystem()) return 0;
  const DWORD s = SwitchOfStation(iLine);
  // Both limits matter, since the caller indexes ExtLineTable with the result.
  if (s < Core().XeltCfg.dwNumNodes && s < kMaxNodes) return s;
  const std::string number = StationNumber(iLine);
  DebugText((std::string("\n\nXelt_3rd.TSP: ERROR, ") + handler +
             ", dwSwitchID not found for DeviceID = \"%s\", dwSwitchID = %08lxH (%ld) \n\n")
                .c_str(),
            number.c_str(), s, s);
  SwitchEvent(
      kErrorEvent, kLinkCategory, 1006,
      FormatText((std::string("in ") + handler + " for DeviceID = \"%s\"").c_str(), number.c_str()),
      s);
  return kNoSwitch;
}

// The line must exist, which AllocateCallSlot has checked. A missing switch or extended line skips
// only the event to the application; the debug text and log entry are still written.
void MaxCallsExceeded(DWORD iLine, const char* handler) {
  const LINE_STRUCTURE& line = *Core().LineTable[iLine];
  const DWORD s = ExtendedServicesSwitch(iLine, handler);
  if (s != kNoSwitch) {
    if (EXT_LINE_STRUCTURE* extended = Core().ExtLineTable[s].get();
        extended != nullptr && extended->lpfnEventProc != nullptr) {
      extended->lpfnEventProc(extended->htLine, nullptr, tapi::LINE_DEVSPECIFICFEATURE,
                              KORVANEBUTTONFUNCTION_LPDAI, Core().LineDeviceID[iLine], 0);
    }
  }
  const std::string number = StationNumber(iLine);
  DebugText((std::string("\n\nXelt_3rd.TSP: ERROR, ") + handler +
             ", MAX_CALLS exceeded for DeviceID = \"%s\", dwDevice = %08lxH (%ld) \n\n")
                .c_str(),
            number.c_str(), Core().LineDeviceID[iLine], Core().LineDeviceID[iLine]);
  const std::string text =
      FormatText((std::string("in ") + handler + " for DeviceID = \"%s\"").c_str(), number.c_str());
  // The call states of all slots go along as raw data, showing what occupied the line.
  WriteEventLog(nullptr, kEventSourceName, kErrorEvent, kResourceCategory, 1041, text.c_str(),
                sizeof(DWORD) * MAX_CALLS, line.dwCallState.data());
}

}  // namespace

const CSTAEventReportArgument* EventReportOf(const codec::CSTAMsg& message) {
  if (message.choiceId != CSTAMsg::rOSECid || message.rOSE == nullptr ||
      message.rOSE->choiceId != ROSEapdus::roiv_apduCid || message.rOSE->roiv_apdu == nullptr) {
    return nullptr;
  }
  const ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  // The operation is checked before the argument is read as an event report; the cast then gives
  // null for an argument of another type. The result points into the message and must not outlive
  // it.
  if (static_cast<std::int64_t>(invoke.operation_value) != CSTA3V6::kCSTAEventReport)
    return nullptr;
  return dynamic_cast<const CSTAEventReportArgument*>(invoke.argument);
}

DWORD FindEventLine(const MonitorCrossRefID& crossRefId, DWORD dwSwitchID) {
  // One index serves all events and keeps its contents between calls. It starts empty, so the
  // first reference that a line holds is found by the scan, which fills it.
  static EventLineIndex index;
  return index.Find(crossRefId, dwSwitchID);
}

// The chosen slot gets the call id, but its call state is not set here. The caller has to do that,
// as Established does with SetCallStateOfSlot, or the slot can be chosen again for another call.
DWORD AllocateCallSlot(DWORD iLine, const ConnectionID* connection, const char* handler) {
  if (iLine >= kMaxStations || !Core().LineTable[iLine]) return MAX_CALLS;
  LINE_STRUCTURE& line = *Core().LineTable[iLine];
  const DWORD iCall = FreeSlot(line);
  if (iCall == MAX_CALLS) {
    MaxCallsExceeded(iLine, handler);
    return MAX_CALLS;
  }
  // If the slot already carries this id, its data is kept. With another id it is reset, and a slot
  // with a TAPI handle keeps its reservation.
  OctetField<8> callId;
  C3_copy_Connection_Call(callId, connection);
  // Data of an earlier call never shows in this one.
  if (!(line.CallID[iCall] == callId))
    ResetCallSlot(line, iCall, /*keepReservation=*/line.htCall[iCall] != nullptr);
  line.CallID[iCall] = callId;
  return iCall;
}

// A null connection gives the same result as a call that is not found. The 0 passes no preferred
// call states, unlike the search for an established call.
DWORD FindCallSlot(DWORD iLine, const ConnectionID* connection) {
  return connection == nullptr ? MAX_CALLS : C3_SearchExistingCall(iLine, connection, 0);
}

}  // namespace korvane::provider
