// A call that failed or waits in a queue. At the far end the line's call did not get through
// (busy, special information) or rings back from the queue. At the line's own device another
// call waits for the line and is offered to TAPI: after a failed event (camp-on) it cannot be
// answered, after a queued event it rings.
#include <optional>

#include "call_change_steps.h"
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider_receive/call_change_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_receive/trunk_terms.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/mulap_list.h"
#include "korvane/provider_requests/partner_ids.h"
#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

constexpr const char* kFailedHandler = "C3_OnROSE_invoke_Failed_Event";
constexpr const char* kQueuedHandler = "C3_OnROSE_invoke_Queued_Event";

// Failed causes.
constexpr int kDestNotObtainable = 13;
constexpr int kReorderTone = 29;
constexpr int kBlocked = 35;
// Queued causes.
constexpr int kNoAvailableAgents = 23;

struct Slot {
  DWORD iLine;
  LINE_STRUCTURE& line;
  DWORD s;
};

// The event's call: its live slot, or a free one for a call new to the line.
std::optional<Slot> SlotOfEvent(const CallEvent& found, const ConnectionID* connection,
                                const char* handler) {
  DWORD s = FindCallSlot(found.iLine, connection);
  if (s == MAX_CALLS) s = SlotForNewCall(found.iLine, connection, handler);
  if (s == MAX_CALLS) return std::nullopt;
  return Slot{found.iLine, *found.line, s};
}

// The waiting call offered to TAPI with its parties, origin and reason.
bool OfferWaitingCall(const Slot& w, DWORD offeringMode, std::optional<DWORD> reason) {
  LINE_STRUCTURE& line = w.line;
  const DWORD s = w.s;
  if (!OfferCall(line, s, offeringMode)) return false;  // TAPI did not take the call
  if (line.dwOrigin[s] != LINECALLORIGIN_INTERNAL && line.dwOrigin[s] != LINECALLORIGIN_EXTERNAL)
    line.dwOrigin[s] = LINECALLORIGIN_INBOUND;
  RaiseCallInfo(line, s, LINECALLINFOSTATE_ORIGIN);
  RaiseIfNumber(line, s, line.CGPN[s], LINECALLINFOSTATE_CALLERID);
  RaiseIfNumber(line, s, line.CDPN[s], LINECALLINFOSTATE_CALLEDID);
  RaiseIfNumber(line, s, line.RGPN[s], LINECALLINFOSTATE_REDIRECTINGID);
  RaiseIfNumber(line, s, line.RDPN[s], LINECALLINFOSTATE_REDIRECTIONID);
  RaiseCallInfo(line, s, LINECALLINFOSTATE_CALLID);
  RaiseCallInfo(line, s, LINECALLINFOSTATE_RELATEDCALLID);
  if (reason) RaiseCallInfo(line, s, ChangeReason(line, s, *reason));
  return true;
}

// The event's ids and partner data taken over as they come.
void TakeWaitingCallIds(const Slot& w, const ConnectionID* connection,
                        const CallLinkageData* linkage, const CSTACommonArguments* extensions) {
  LINE_STRUCTURE& line = w.line;
  AssignOctets(line.CallID[w.s], ConnectionCallID(connection));
  C3_copy_globallyUniqueCallLinkageID(line.CallLinkageID[w.s], linkage);
  C3_copy_globallyUniqueThreadID(line.ThreadID[w.s], linkage);
  TakePartnerData(line, w.s, extensions);
}

// The redirecting party and the device that took the call instead (failing device or queue)
// as redirection party; without a redirecting party only a device other than the called one.
// report: LINE_CALLINFO for what was taken.
enum class Report : bool { kNo, kYes };
void TakeRedirection(const Slot& w, const RedirectionDeviceID* last, const PartyText& instead,
                     Report report) {
  LINE_STRUCTURE& line = w.line;
  const DWORD s = w.s;
  C3_strcpy_RedirectionDeviceID(TextDestination(line.RGPN[s]), last);
  const bool redirected = !line.RGPN[s].empty();
  if (!redirected && instead == line.CDPN[s]) return;
  if (redirected && report == Report::kYes) RaiseCallInfo(line, s, LINECALLINFOSTATE_REDIRECTINGID);
  AssignParty(line.RDPN[s], instead.View());
  if (report == Report::kYes) RaiseIfNumber(line, s, line.RDPN[s], LINECALLINFOSTATE_REDIRECTIONID);
}

// ---- failed

// The far end is busy.
void BusyFarEnd(const Slot& w, const FailedEvent& event) {
  LINE_STRUCTURE& line = w.line;
  const DWORD s = w.s;
  line.ActiveCall = static_cast<LONG>(s);
  SetCallStateOfSlot(line, s, LINECALLSTATE_BUSY, 0);
  UpdateLinkageOf(line, s, event.callLinkageData);
  TakePartnerData(line, s, event.extensions);
  C3_strcpy_CalledDeviceID(TextDestination(line.CDPN[s]), event.calledDevice);
  RaiseIfNumber(line, s, line.CDPN[s], LINECALLINFOSTATE_CALLEDID);
  TakeRedirection(w, event.lastRedirectionDevice, SubjectText(line, event.failingDevice),
                  Report::kYes);
  if (!line.RDPN[s].empty() && line.dwReason[s] == 0)
    RaiseCallInfo(line, s, ChangeReason(line, s, LINECALLREASON_FWDUNCOND));
}

// Another call waits for the line (camp-on): offered, without the answer feature.
void CampOn(const Slot& w, const FailedEvent& event) {
  LINE_STRUCTURE& line = w.line;
  const DWORD s = w.s;
  line.bAnswerNotPossible[s] = 1;
  if (line.lpfnEventProc == nullptr) return;
  TakeWaitingCallIds(w, event.failedConnection, event.callLinkageData, event.extensions);
  PartyText calling;
  C3_strcpy_CallingDeviceID(TextDestination(calling), event.callingDevice);
  ShortenSfrNumber(line, calling);
  line.CGPN[s] = calling;
  C3_strcpy_CalledDeviceID(TextDestination(line.CDPN[s]), event.calledDevice);
  const PartyText failing = SubjectText(line, event.failingDevice);
  TakeRedirection(w, event.lastRedirectionDevice, failing, Report::kNo);
  // A call through a group shows its partner as caller, unless the station keeps the caller.
  if (IsSystemGroup(calling.View()) && !KeepsStoredCaller(w.iLine)) {
    C3_copy_PrivPartnerDevice_deviceID(TextDestination(line.CGPN[s]), event.extensions);
    line.RGPN[s] = calling;
    line.RDPN[s] = failing;
  }
  OfferWaitingCall(w, LINEOFFERINGMODE_INACTIVE, LINECALLREASON_CAMPEDON);
}

// A further appearance of a multi-line group joins the slot's list and ends the event.
bool IsFurtherAppearance(const Slot& w, const ConnectionID* connection) {
  const PartyText device = ConnectionDevice(w.line, connection, /*shorten=*/false);
  if (!C3_is_SFR_format(device.c_str())) return false;
  if (C3_is_aszMULAPconnectionList_empty(w.iLine, w.s)) {
    C3_add_SFR_format_EXT_to_aszMULAPconnectionList(w.iLine, w.s, device.c_str());
    TspOutputDebugString("Xelt_3rd: INFO, C3_OnROSE_invoke_Failed_Event, 1st appearance added\n");
    return false;
  }
  if (C3_is_SFR_format_EXT_in_aszMULAPconnectionList(w.iLine, w.s, device.c_str())) {
    TspOutputDebugString(
        "Xelt_3rd: INFO, C3_OnROSE_invoke_Failed_Event, already known appearance\n");
    return false;
  }
  C3_add_SFR_format_EXT_to_aszMULAPconnectionList(w.iLine, w.s, device.c_str());
  TspOutputDebugString(
      "Xelt_3rd: INFO, C3_OnROSE_invoke_Failed_Event, additional appearance added\n");
  return true;
}

// ---- queued

// Reason of a queued call by cause; nullopt: unchanged.
std::optional<DWORD> QueuedReason(const Slot& w, const EventCause& cause, bool atLine) {
  LINE_STRUCTURE& line = w.line;
  if (Is(cause, Cause::kCampOn)) return LINECALLREASON_CAMPEDON;
  if (atLine && cause.Value() == kNoAvailableAgents) {
    line.bEnteringDistributionOnUCD[w.s] = 0;
    line.bAnswerNotPossible[w.s] = 1;
    return LINECALLREASON_ROUTEREQUEST;
  }
  if (Is(cause, Cause::kRedirected) || Is(cause, Cause::kDistributed))
    return LINECALLREASON_REDIRECT;
  if (Is(cause, Cause::kTransfer)) return LINECALLREASON_TRANSFER;
  if (!line.RDPN[w.s].empty()) return LINECALLREASON_FWDUNCOND;
  return std::nullopt;
}

void QueuedElsewhere(const Slot& w, const QueuedEvent& event) {
  LINE_STRUCTURE& line = w.line;
  const DWORD s = w.s;
  line.ActiveCall = static_cast<LONG>(s);
  SetCallStateOfSlot(line, s, LINECALLSTATE_RINGBACK, 0);
  UpdateLinkageOf(line, s, event.callLinkageData);
  TakeRedirection(w, event.lastRedirectionDevice, SubjectText(line, event.queue, false),
                  Report::kYes);
  if (const auto reason = QueuedReason(w, event.cause, /*atLine=*/false))
    RaiseCallInfo(line, s, ChangeReason(line, s, *reason));
}

void QueuedAtLine(const Slot& w, const QueuedEvent& event) {
  LINE_STRUCTURE& line = w.line;
  const DWORD s = w.s;
  line.bAnswerNotPossible[s] = 0;
  if (line.lpfnEventProc == nullptr) return;
  TakeWaitingCallIds(w, event.queuedConnection, event.callLinkageData, event.extensions);
  TakePartyNumber(line, line.CGPN[s], event.callingDevice);
  TakePartyNumber(line, line.CDPN[s], event.calledDevice);
  TakeRedirection(w, event.lastRedirectionDevice, SubjectText(line, event.queue, false),
                  Report::kNo);
  if (!OfferWaitingCall(w, LINEOFFERINGMODE_ACTIVE, QueuedReason(w, event.cause, true))) return;
  RaiseCallInfo(line, s, TakePartnerTrunk(line, s, event.extensions));
  line.lpfnEventProc(line.htLine, nullptr, LINE_LINEDEVSTATE, LINEDEVSTATE_RINGING, 1, 1);
}

}  // namespace

void C3_OnROSE_invoke_Failed_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::failedCid);
  if (found.line == nullptr || found.events->failed == nullptr) return;
  const FailedEvent& event = *found.events->failed;
  const auto w = SlotOfEvent(found, event.failedConnection, kFailedHandler);
  if (!w || IsFurtherAppearance(*w, event.failedConnection)) return;
  LINE_STRUCTURE& line = w->line;
  const bool own = IsLineDevice(w->iLine, event.failedConnection);
  const int cause = event.cause.Value();
  if (cause == kDestNotObtainable || cause == kReorderTone) {
    line.ActiveCall = static_cast<LONG>(w->s);
    SetCallStateOfSlot(line, w->s, LINECALLSTATE_SPECIALINFO, 0);
  } else if (cause == kBlocked) {
    if (own) {
      line.ActiveCall = static_cast<LONG>(w->s);
      SetCallStateOfSlot(line, w->s, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
    }
  } else if (own) {
    CampOn(*w, event);
  } else {
    BusyFarEnd(*w, event);
  }
  DumpCallSlot(w->iLine, w->s);
}

void C3_OnROSE_invoke_Queued_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::queuedCid);
  if (found.line == nullptr || found.events->queued == nullptr) return;
  const QueuedEvent& event = *found.events->queued;
  const auto w = SlotOfEvent(found, event.queuedConnection, kQueuedHandler);
  if (!w) return;
  if (IsLineDevice(w->iLine, event.queuedConnection)) {
    QueuedAtLine(*w, event);
  } else {
    QueuedElsewhere(*w, event);
  }
  DumpCallSlot(w->iLine, w->s);
}

}  // namespace korvane::provider
