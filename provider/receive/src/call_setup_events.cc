// The first events of an outgoing call: service initiated, originated and network reached;
// a network reached at the line's own device offers the call to the line instead.
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider_receive/call_event_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_receive/trunk_terms.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

// The event's slot: the call's live slot, else a new one; MAX_CALLS when there is none.
DWORD SlotOfEvent(DWORD iLine, const ConnectionID* connection, const char* handler) {
  // A call the line already follows keeps its slot, so several events for one connection land in
  // the same place. Allocation is tried only when the lookup gives no index below MAX_CALLS, and
  // its result goes back unchecked: callers must compare with MAX_CALLS before indexing the line's
  // arrays.
  const DWORD iCall = FindCallSlot(iLine, connection);
  return iCall < MAX_CALLS ? iCall : AllocateCallSlot(iLine, connection, handler);
}

// The interface a call left the switch by: a trunk between the system's nodes goes to
// szTQXTrunk, any other to szTrunk. LINECALLINFOSTATE_TRUNK when szTrunk took a non-empty text.
DWORD TakeInterfaceTrunk(LINE_STRUCTURE& line, DWORD iCall, const SubjectDeviceID* device) {
  PartyText trunk;
  C3_strcpy_SubjectDeviceID(TextDestination(trunk), device);
  // The node test decides which field is written; the other keeps its earlier text. A node trunk
  // returns 0 because szTrunk, the field LINECALLINFOSTATE_TRUNK stands for here, did not change.
  if (IsNodeTrunk(trunk.View())) {
    line.szTQXTrunk[iCall] = trunk;
    return 0;
  }
  // The text is stored even when empty, so an event without an interface also clears an earlier
  // trunk, but then no trunk change is returned.
  line.szTrunk[iCall] = trunk;
  return trunk.empty() ? 0 : LINECALLINFOSTATE_TRUNK;
}

// Linkage, calling and redirecting party and interface of a network reached event.
void TakeNetworkParties(LINE_STRUCTURE& line, DWORD iCall, const NetworkReachedEvent& event) {
  // In each pair below the field is filled before its change is raised, so whoever reads the call
  // on the report finds the new value.
  RaiseCallInfo(line, iCall, UpdateCallLinkage(line, iCall, event.callLinkageData));
  TakePartyNumber(line, line.CGPN[iCall], event.callingDevice);
  RaiseIfNumber(line, iCall, line.CGPN[iCall], LINECALLINFOSTATE_CALLERID);
  TakePartyNumber(line, line.RGPN[iCall], event.lastRedirectionDevice);
  RaiseIfNumber(line, iCall, line.RGPN[iCall], LINECALLINFOSTATE_REDIRECTINGID);
  RaiseCallInfo(line, iCall, TakeInterfaceTrunk(line, iCall, event.networkInterfaceUsed));
}

// Puts a call in its first state at the line: dial tone for an ordinary start, an active offer
// when the cause is kCallBack. Both are outbound calls; the call back also gets a completion
// reason and the device as both parties.
void ServiceInitiated(LINE_STRUCTURE& line, DWORD iCall, const ServiceInitiatedEvent& event) {
  line.ActiveCall = static_cast<LONG>(iCall);
  const bool callBack = Is(event.cause, Cause::kCallBack);
  if (callBack) {
    SetCallStateOfSlot(line, iCall, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE);
  } else {
    SetCallStateOfSlot(line, iCall, LINECALLSTATE_DIALTONE, 0);
  }
  RaiseCallInfo(line, iCall, LINECALLINFOSTATE_CALLID);
  RaiseCallInfo(line, iCall, UpdateCallLinkage(line, iCall, event.callLinkageData));
  RaiseCallInfo(line, iCall, ChangeOrigin(line, iCall, LINECALLORIGIN_OUTBOUND));
  // After an ordinary start no number has been dialled yet, so the parties stay as they are;
  // Originated fills them in later.
  if (!callBack) return;
  // The switch calls the device back for a completed call: both parties are the device.
  RaiseCallInfo(line, iCall, ChangeReason(line, iCall, LINECALLREASON_CALLCOMPLETION));
  const PartyText device = ConnectionDevice(line, event.initiatedConnection);
  line.CDPN[iCall] = device;
  RaiseCallInfo(line, iCall, LINECALLINFOSTATE_CALLERID);
  line.CGPN[iCall] = device;
  RaiseCallInfo(line, iCall, LINECALLINFOSTATE_CALLEDID);
}

// Network reached at the line's own device for a call the line already has.
void OfferedAgain(LINE_STRUCTURE& line, DWORD iCall, const NetworkReachedEvent& event) {
  // Parties, linkage and trunk are refreshed before the offering state is set at the end, so the
  // offer shows the caller of this event and not of the previous one.
  TakeNetworkParties(line, iCall, event);
  RaiseCallInfo(line, iCall, ChangeOrigin(line, iCall, LINECALLORIGIN_INTERNAL));
  DWORD reason = 0;
  // A recalled call comes back to the line: it becomes the active call again, and ConsultCall is
  // emptied so that no call counts as waiting for a transfer.
  if (Is(event.cause, Cause::kRecall)) {
    line.ActiveCall = static_cast<LONG>(iCall);
    line.ConsultCall = kNoCall;
    SetCallStateOfSlot(line, iCall, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_INACTIVE);
    reason = LINECALLREASON_REMINDER;
  } else if (Is(event.cause, Cause::kRedirected) || Is(event.cause, Cause::kDistributed)) {
    reason = LINECALLREASON_REDIRECT;
  } else if (Is(event.cause, Cause::kTransfer)) {
    reason = LINECALLREASON_TRANSFER;
  } else if (Is(event.cause, Cause::kEnteringDistribution)) {
    line.bEnteringDistributionOnUCD[iCall] = 1;
    line.bAnswerNotPossible[iCall] = 1;
  } else {
    // An earlier offer with kEnteringDistribution may have set this flag. A later one with a cause
    // not named above makes the call answerable again.
    line.bAnswerNotPossible[iCall] = 0;
  }
  // Zero means that the cause names no reason, and the call then keeps the one it has.
  if (reason != 0) RaiseCallInfo(line, iCall, ChangeReason(line, iCall, reason));
  SetCallStateOfSlot(line, iCall, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_INACTIVE);
}

// Network reached at the line's own device for a call new to the line.
void OfferedNew(LINE_STRUCTURE& line, DWORD iCall, const NetworkReachedEvent& event) {
  // Without an event procedure the call cannot be announced to TAPI, so nothing is written to the
  // slot.
  if (line.lpfnEventProc == nullptr) return;
  // The slot may be replaced here; everything below must use the returned index, after the check
  // for MAX_CALLS.
  iCall = NewOfferedCallSlot(line, iCall);
  if (iCall == MAX_CALLS) return;
  // Ids and numbers are stored before the state is set, so they are in place when the call is
  // offered. Their changes are raised further down, once htCall shows that TAPI took the call.
  C3_copy_globallyUniqueCallLinkageID(line.CallLinkageID[iCall], event.callLinkageData);
  C3_copy_globallyUniqueThreadID(line.ThreadID[iCall], event.callLinkageData);
  TakePartyNumber(line, line.CGPN[iCall], event.callingDevice);
  TakePartyNumber(line, line.RGPN[iCall], event.lastRedirectionDevice);
  SetCallStateOfSlot(line, iCall, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_INACTIVE);
  if (line.htCall[iCall] == nullptr) return;  // TAPI did not take the call
  // The returned change flag is not needed: the trunk is reported below from szTrunk, together
  // with the other texts.
  TakeInterfaceTrunk(line, iCall, event.networkInterfaceUsed);
  line.dwOrigin[iCall] = LINECALLORIGIN_INTERNAL;
  RaiseCallInfo(line, iCall, LINECALLINFOSTATE_ORIGIN);
  RaiseIfNumber(line, iCall, line.CGPN[iCall], LINECALLINFOSTATE_CALLERID);
  RaiseIfNumber(line, iCall, line.RGPN[iCall], LINECALLINFOSTATE_REDIRECTINGID);
  RaiseIfNumber(line, iCall, line.szTrunk[iCall], LINECALLINFOSTATE_TRUNK);
  RaiseCallInfo(line, iCall, LINECALLINFOSTATE_CALLID);
  RaiseCallInfo(line, iCall, LINECALLINFOSTATE_RELATEDCALLID);
  // A new call starts from the cause alone. Camp-on is told apart here, while
  // kEnteringDistribution gives no reason but marks the call as one that cannot be answered.
  DWORD reason = 0;
  if (Is(event.cause, Cause::kCampOn)) {
    reason = LINECALLREASON_CAMPEDON;
  } else if (Is(event.cause, Cause::kRedirected) || Is(event.cause, Cause::kDistributed)) {
    reason = LINECALLREASON_REDIRECT;
  } else if (Is(event.cause, Cause::kTransfer)) {
    reason = LINECALLREASON_TRANSFER;
  } else if (Is(event.cause, Cause::kEnteringDistribution)) {
    line.bEnteringDistributionOnUCD[iCall] = 1;
    line.bAnswerNotPossible[iCall] = 1;
  }
  if (reason != 0) RaiseCallInfo(line, iCall, ChangeReason(line, iCall, reason));
}

}  // namespace

void C3_OnROSE_invoke_ServiceInitiated_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::serviceInitiatedCid);
  // The line is tested first, so events is followed only when an event was found for a line. The
  // second test covers a choice that arrived without its content.
  if (found.line == nullptr || found.events->serviceInitiated == nullptr) return;
  const ServiceInitiatedEvent& event = *found.events->serviceInitiated;
  const DWORD iCall = SlotOfEvent(found.iLine, event.initiatedConnection,
                                  "C3_OnROSE_invoke_ServiceInitiated_Event");
  if (iCall == MAX_CALLS) return;
  ServiceInitiated(*found.line, iCall, event);
  DumpCallSlot(found.iLine, iCall);
}

void C3_OnROSE_invoke_Originated_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::originatedCid);
  if (found.line == nullptr || found.events->originated == nullptr) return;
  const OriginatedEvent& event = *found.events->originated;
  const DWORD iCall =
      SlotOfEvent(found.iLine, event.originatedConnection, "C3_OnROSE_invoke_Originated_Event");
  if (iCall == MAX_CALLS) return;
  LINE_STRUCTURE& line = *found.line;
  // When another device originated the call, its state and parties are left alone and the slot is
  // only dumped.
  if (IsLineDevice(found.iLine, event.originatedConnection)) {
    line.ActiveCall = static_cast<LONG>(iCall);
    SetCallStateOfSlot(line, iCall, LINECALLSTATE_PROCEEDING, 0);
    RaiseCallInfo(line, iCall, UpdateCallLinkage(line, iCall, event.callLinkageData));
    TakePartyNumber(line, line.CGPN[iCall], event.callingDevice);
    RaiseIfNumber(line, iCall, line.CGPN[iCall], LINECALLINFOSTATE_CALLERID);
    // The dialled number as the switch took it, unshortened.
    C3_strcpy_CalledDeviceID(TextDestination(line.CDPN[iCall]), event.calledDevice);
    RaiseIfNumber(line, iCall, line.CDPN[iCall], LINECALLINFOSTATE_CALLEDID);
    RaiseCallInfo(line, iCall, ChangeOrigin(line, iCall, LINECALLORIGIN_OUTBOUND));
  }
  DumpCallSlot(found.iLine, iCall);
}

// Chooses among three cases by the connection's device and the slot's state. Another device means
// that the line's outgoing call reached the network; the line's own device means an offer, either
// for a call it has or for a new one.
void C3_OnROSE_invoke_NetworkReached_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::networkReachedCid);
  if (found.line == nullptr || found.events->networkReached == nullptr) return;
  const NetworkReachedEvent& event = *found.events->networkReached;
  const DWORD iCall =
      SlotOfEvent(found.iLine, event.outboundConnection, "C3_OnROSE_invoke_NetworkReached_Event");
  if (iCall == MAX_CALLS) return;
  LINE_STRUCTURE& line = *found.line;
  // The outbound connection belongs to another device, such as a trunk, so the line is the calling
  // side and the call goes to dialing.
  if (!IsLineDevice(found.iLine, event.outboundConnection)) {
    line.ActiveCall = static_cast<LONG>(iCall);
    SetCallStateOfSlot(line, iCall, LINECALLSTATE_DIALING, 0);
    TakeNetworkParties(line, iCall, event);
    RaiseCallInfo(line, iCall, ChangeOrigin(line, iCall, LINECALLORIGIN_OUTBOUND));
  } else if (line.dwCallState[iCall] != kFreeCallSlot) {
    // A state other than kFreeCallSlot means the slot already carries a call, so it is updated in
    // place instead of being announced as new.
    OfferedAgain(line, iCall, event);
  } else {
    OfferedNew(line, iCall, event);
  }
  DumpCallSlot(found.iLine, iCall);
}

}  // namespace korvane::provider
