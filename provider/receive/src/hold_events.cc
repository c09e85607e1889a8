// A call put on hold (by the line, plainly or for a consultation, or by the far end) and
// taken back; taking back resolves a conference that is down to one party.
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider_receive/call_event_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

// The event's slot: for the conference's call id the conference call, never a party; a call
// new to the line takes a free slot. MAX_CALLS when there is none, and for the call id that
// a conference set-up copied into its still-free conference slot: the consultation's result
// takes care of that call, and a slot of its own would break the set-up.
DWORD SlotOfHoldEvent(DWORD iLine, LINE_STRUCTURE& line, const ConnectionID* connection,
                      const char* handler) {
  const bool conference = IsConferenceCallOf(line, connection);
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (!IsLiveSlot(line, i) || !HoldsCall(line.CallID[i], connection)) continue;
    if (conference && IsConferenceMember(line, i)) continue;
    return i;
  }
  if (conference && line.dwCallState[SlotOf(line.ConfCall)] == kFreeCallSlot) return MAX_CALLS;
  return AllocateCallSlot(iLine, connection, handler);
}

void Held(DWORD iLine, LINE_STRUCTURE& line, DWORD s, const HeldEvent& event) {
  if (!IsLineDevice(iLine, event.heldConnection)) {
    // The far end holds the line.
    line.ActiveCall = static_cast<LONG>(s);
    SetCallStateOfSlot(line, s, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_ACTIVEHELD);
  } else if (Is(event.cause, Cause::kAlternate) || Is(event.cause, Cause::kCampOn) ||
             Is(event.cause, Cause::kConsultation)) {
    if (line.dwCallState[s] != LINECALLSTATE_ONHOLDPENDCONF) {
      // A line has one call waiting for a transfer: an earlier one is held plainly.
      for (DWORD k = 0; k < MAX_CALLS; ++k) {
        if (k == s || line.dwCallState[k] != LINECALLSTATE_ONHOLDPENDTRANSFER) continue;
        SetCallStateOfSlot(line, k, LINECALLSTATE_ONHOLD, 0);
        break;
      }
      line.ConsultCall = static_cast<LONG>(s);
      SetCallStateOfSlot(line, s, LINECALLSTATE_ONHOLDPENDTRANSFER, 0);
    }
  } else {
    SetCallStateOfSlot(line, s, LINECALLSTATE_ONHOLD, 0);
  }
  UpdateLinkageOf(line, s, event.callLinkageData);
}

void Retrieved(LINE_STRUCTURE& line, DWORD s, const RetrievedEvent& event) {
  line.ActiveCall = static_cast<LONG>(s);
  if (line.ConsultCall == static_cast<LONG>(s)) line.ConsultCall = kNoCall;
  const DWORD conf = SlotOf(line.ConfCall);
  const DWORD m = SlotOf(line.ConfMembers[0]);
  if (conf < MAX_CALLS && m < MAX_CALLS && line.ConfMembers[1] == kNoCall) {
    // Down to one party: the conference becomes that party's two-party call, whichever
    // of its calls was taken back.
    SetCallStateOfSlot(line, m, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    SetCallStateOfSlot(line, conf, LINECALLSTATE_IDLE, 0);
    if (s != conf && s != m)
      SetCallStateOfSlot(line, s, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    line.ActiveCall = static_cast<LONG>(m);
    line.ConfMembers[0] = kNoCall;
    line.ConfCall = kNoCall;
  } else {
    SetCallStateOfSlot(line, s, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  }
  UpdateLinkageOf(line, s, event.callLinkageData);
  if (Is(event.cause, Cause::kPark))
    RaiseCallInfo(line, s, ChangeReason(line, s, LINECALLREASON_UNPARK));
}

}  // namespace

void C3_OnROSE_invoke_Held_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::heldCid);
  if (found.line == nullptr || found.events->held == nullptr) return;
  const HeldEvent& event = *found.events->held;
  const DWORD s = SlotOfHoldEvent(found.iLine, *found.line, event.heldConnection,
                                  "C3_OnROSE_invoke_Held_Event");
  if (s == MAX_CALLS) return;
  Held(found.iLine, *found.line, s, event);
  DumpCallSlot(found.iLine, s);
}

void C3_OnROSE_invoke_Retrieved_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::retrievedCid);
  if (found.line == nullptr || found.events->retrieved == nullptr) return;
  const RetrievedEvent& event = *found.events->retrieved;
  const DWORD s = SlotOfHoldEvent(found.iLine, *found.line, event.retrievedConnection,
                                  "C3_OnROSE_invoke_Retrieved_Event");
  if (s == MAX_CALLS) return;
  Retrieved(*found.line, s, event);
  DumpCallSlot(found.iLine, s);
}

}  // namespace korvane::provider
