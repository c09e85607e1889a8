/*
 * Finds a slot for a call that an event introduces, offers it to TAPI and turns the event's device
 * fields into party texts. SlotForNewCall may answer MAX_CALLS, which has to be ruled out before
 * the index reaches OfferCall or TakeCallId, since both index per-slot arrays with it unchecked.
 */
#include "call_change_steps.h"

#include <cstdint>

#include "call_event_steps.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

DWORD SlotForNewCall(DWORD iLine, const ConnectionID* connection, const char* handler) {
  const DWORD k = AllocateCallSlot(iLine, connection, handler);
  // AllocateCallSlot may hand out a reservation, so NewOfferedCallSlot moves the call on to a slot
  // without a handle. MAX_CALLS returns early because it would index past the slot arrays.
  return k == MAX_CALLS ? k : NewOfferedCallSlot(*Core().LineTable[iLine], k);
}

bool OfferCall(LINE_STRUCTURE& line, DWORD s, DWORD offeringMode) {
  // Tested before the state change, which can give a new call its handle; the return value
  // therefore reads htCall again.
  if (line.htCall[s] != nullptr && line.lpfnEventProc != nullptr) {
    line.dwNewCallTickCount[s] = platform::TickCount();
    line.lpfnEventProc(line.htLine, nullptr, LINE_ADDRESSSTATE, 0, LINEADDRESSSTATE_OTHER, 0);
    line.lpfnEventProc(line.htLine, nullptr, LINE_LINEDEVSTATE, LINEDEVSTATE_OTHER, 0, 0);
    line.lpfnEventProc(line.htLine, nullptr, LINE_ADDRESSSTATE, 0, LINEADDRESSSTATE_NUMCALLS, 0);
    line.lpfnEventProc(line.htLine, nullptr, LINE_LINEDEVSTATE, LINEDEVSTATE_NUMCALLS, 0, 0);
  }
  SetCallStateOfSlot(line, s, LINECALLSTATE_OFFERING, offeringMode);
  return line.htCall[s] != nullptr;
}

PartyText SubjectText(const LINE_STRUCTURE& line, const SubjectDeviceID* device, bool shorten) {
  PartyText text;
  C3_strcpy_SubjectDeviceID(TextDestination(text), device);
  if (shorten) ShortenSfrNumber(line, text);
  return text;
}

PartyText EndpointText(const LINE_STRUCTURE& line, const ConnectionListSeqChoice* device) {
  PartyText text;
  C3_strcpy_ConnectionListSeqChoice(TextDestination(text), device);
  ShortenSfrNumber(line, text);
  return text;
}

bool IsOwnNumber(DWORD iLine, const PartyText& number) {
  // Without the empty test, an absent number would match a station whose configured number is
  // empty.
  return !number.empty() && number.View() == LineDevice(iLine);
}

bool TakeCallId(LINE_STRUCTURE& line, DWORD iCall, const ConnectionID* connection) {
  if (ConnectionCallID(connection) == nullptr || HoldsCall(line.CallID[iCall], connection))
    return false;
  return AssignOctets(line.CallID[iCall], ConnectionCallID(connection));
}

DWORD ConferenceMode(const LINE_STRUCTURE& line) {
  const DWORD conf = SlotOf(line.ConfCall);
  // Without a conference the mode is 0 and htCall is not indexed.
  return conf == MAX_CALLS
             ? 0
             : static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(line.htCall[conf]));
}

}  // namespace korvane::provider
