// A call alerting at a device: at another device the line's call rings back; at the line's
// own device the call is offered, as an update of a call the line has or as a new TAPI call.
// A call offered to several appearances of a multi-line group arrives once per appearance;
// only the first drives the call, the others join the slot's appearance list.
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/call_event_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_receive/trunk_terms.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/call_search.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/mulap_list.h"
#include "korvane/provider_requests/partner_ids.h"
#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

constexpr const char* kHandler = "C3_OnROSE_invoke_Delivered_Event";
constexpr DWORD kPreferredStates =
    LINECALLSTATE_CONNECTED | LINECALLSTATE_ONHOLDPENDCONF | LINECALLSTATE_ONHOLDPENDTRANSFER;

// Whether the step reports what it changed (the new offered call reports once at its end).
enum class Report : bool { kNo, kYes };

struct Delivery {
  DWORD iLine;
  LINE_STRUCTURE& line;
  DWORD iCall;
  const DeliveredEvent& event;

  void Raise(DWORD infoStates, Report report = Report::kYes) const {
    if (report == Report::kYes) RaiseCallInfo(line, iCall, infoStates);
  }
  void RaiseIfNumber(const PartyText& number, DWORD infoState, Report report) const {
    if (report == Report::kYes) provider::RaiseIfNumber(line, iCall, number, infoState);
  }
};

// True when the event is a further appearance of a call already offered, which ends it.
bool IsFurtherAppearance(const Delivery& d) {
  const PartyText device = ConnectionDevice(d.line, d.event.connection, /*shorten=*/false);
  if (!C3_is_SFR_format(device.c_str())) return false;
  if (C3_is_aszMULAPconnectionList_empty(d.iLine, d.iCall)) {
    C3_add_SFR_format_EXT_to_aszMULAPconnectionList(d.iLine, d.iCall, device.c_str());
    TspOutputDebugString(
        "Xelt_3rd: INFO, C3_OnROSE_invoke_Delivered_Event, 1st appearance added\n");
    return false;
  }
  if (C3_is_SFR_format_EXT_in_aszMULAPconnectionList(d.iLine, d.iCall, device.c_str())) {
    TspOutputDebugString(
        "Xelt_3rd: INFO, C3_OnROSE_invoke_Delivered_Event, already known appearance\n");
  } else {
    C3_add_SFR_format_EXT_to_aszMULAPconnectionList(d.iLine, d.iCall, device.c_str());
    TspOutputDebugString(
        "Xelt_3rd: INFO, C3_OnROSE_invoke_Delivered_Event, additional appearance added\n");
  }
  return true;
}

// The alerting device as redirection party when the call was redirected or reached another
// device than it called.
void TakeRedirection(const Delivery& d, Report report) {
  LINE_STRUCTURE& line = d.line;
  TakePartyNumber(line, line.RGPN[d.iCall], d.event.lastRedirectionDevice);
  if (!line.RGPN[d.iCall].empty()) {
    d.Raise(LINECALLINFOSTATE_REDIRECTINGID, report);
    TakePartyNumber(line, line.RDPN[d.iCall], d.event.alertingDevice);
    d.RaiseIfNumber(line.RDPN[d.iCall], LINECALLINFOSTATE_REDIRECTIONID, report);
    return;
  }
  PartyText alerting;
  if (!TakePartyNumber(line, alerting, d.event.alertingDevice) || alerting == line.CDPN[d.iCall])
    return;
  line.RDPN[d.iCall] = alerting;
  d.Raise(LINECALLINFOSTATE_REDIRECTIONID, report);
}

// A call ringing elsewhere (station) takes no partner device as caller.
enum class Variant : bool { kStation, kOffered };

// A call that reached the line through a group shows the originating party as caller.
void SubstituteCaller(const Delivery& d, Variant variant, Report report) {
  LINE_STRUCTURE& line = d.line;
  const DeliveredEvent& event = d.event;
  if (event.originatingNIDConnection == nullptr || KeepsStoredCaller(d.iLine)) return;
  const PartyText origin = ConnectionDevice(line, event.originatingNIDConnection, false);
  // An originating connection without a usable device names nobody to show.
  if (origin.empty() || origin == line.CGPN[d.iCall]) return;
  if (IsMultiNodeSystem()) {
    if (!IsSystemGroup(line.CGPN[d.iCall].View())) return;
    if (IsSystemStation(origin.View())) {
      line.CGPN[d.iCall] = origin;
    } else if (variant == Variant::kOffered) {
      C3_copy_PrivPartnerDevice_deviceID(TextDestination(line.CGPN[d.iCall]), event.extensions);
    } else {
      return;
    }
  } else {
    if (HasAssociatedDevice(event)) return;
    line.CGPN[d.iCall] = origin;
  }
  TakePartyNumber(line, line.RGPN[d.iCall], event.callingDevice);
  TakePartyNumber(line, line.RDPN[d.iCall], event.alertingDevice);
  d.Raise(LINECALLINFOSTATE_CALLERID, report);
  d.Raise(LINECALLINFOSTATE_REDIRECTINGID, report);
  d.Raise(LINECALLINFOSTATE_REDIRECTIONID, report);
}

// The external trunk or the trunk between nodes a call came in on. node: the trunk between
// nodes goes to szTQXTrunk and szTrunk takes the partner's trunk interface.
void TakeIncomingTrunk(const Delivery& d, std::string_view lookedUp, const PartyText& trunk,
                       DWORD& origin, Report report) {
  LINE_STRUCTURE& line = d.line;
  if (IsExternalTrunk(lookedUp)) {
    origin = LINECALLORIGIN_EXTERNAL;
    line.szTrunk[d.iCall] = trunk;
    d.RaiseIfNumber(trunk, LINECALLINFOSTATE_TRUNK, report);
  } else if (IsNodeTrunk(lookedUp)) {
    origin = LINECALLORIGIN_EXTERNAL;
    line.szTQXTrunk[d.iCall] = trunk;
    RaiseCallInfo(line, d.iCall, TakePartnerTrunk(line, d.iCall, d.event.extensions));
  }
}

// Origin and trunk of a call offered at the line, by its calling device (C) and its
// originating network interface (O):
//
//   case                      node types 3 and 5                        other node types
//   calling notKnown          external; O's trunk                        external, trunk O
//   O present, not C          C outside the system: O's trunk (external)  associated devices:
//                             else internal, node trunk O to szTQXTrunk   external, trunk O;
//   otherwise                 C outside the system: external, C's trunk   else internal
//                             gives O; else internal, node trunk C gives
//                             szTQXTrunk O
//
// Returns the LINECALLINFOSTATE_ORIGIN bit when the origin changed.
DWORD TakeOfferedOrigin(const Delivery& d, Report report) {
  LINE_STRUCTURE& line = d.line;
  const DeliveredEvent& event = d.event;
  const PartyText o = ConnectionDevice(line, event.originatingNIDConnection, false);
  PartyText c;
  C3_strcpy_CallingDeviceID(TextDestination(c), event.callingDevice);
  ShortenSfrNumber(line, c);
  const bool callerUnknown = C3_Is_CallingDeviceID_notKnown(event.callingDevice);
  const bool otherOrigin = event.originatingNIDConnection != nullptr && !(o == c);
  DWORD origin = 0;
  if (IsMultiNodeSystem()) {
    if (callerUnknown) {
      origin = LINECALLORIGIN_EXTERNAL;
      TakeIncomingTrunk(d, o.View(), o, origin, report);
    } else if (otherOrigin) {
      if (!IsSystemNumber(c.View()) && !IsSystemGroup(c.View())) {
        TakeIncomingTrunk(d, o.View(), o, origin, report);
      } else {
        origin = LINECALLORIGIN_INTERNAL;
        if (IsNodeTrunk(o.View())) line.szTQXTrunk[d.iCall] = o;
      }
    } else if (!IsSystemNumber(c.View())) {
      origin = LINECALLORIGIN_EXTERNAL;
      TakeIncomingTrunk(d, c.View(), o, origin, report);
    } else {
      origin = LINECALLORIGIN_INTERNAL;
      if (IsNodeTrunk(c.View())) line.szTQXTrunk[d.iCall] = o;
    }
  } else if (callerUnknown || HasAssociatedDevice(event)) {
    origin = LINECALLORIGIN_EXTERNAL;
    line.szTrunk[d.iCall] = o;
    d.RaiseIfNumber(o, LINECALLINFOSTATE_TRUNK, report);
  } else {
    origin = LINECALLORIGIN_INTERNAL;
  }
  return origin == 0 ? 0 : ChangeOrigin(line, d.iCall, origin);
}

// The trunk a call that rings elsewhere takes: the alerting connection's device.
void TakeRingBackTrunk(const Delivery& d) {
  LINE_STRUCTURE& line = d.line;
  const DWORD i = d.iCall;
  const PartyText t = ConnectionDevice(line, d.event.connection);
  if (!IsMultiNodeSystem()) {
    if (!HasAssociatedDevice(d.event)) return;
    line.szTrunk[i] = t;
    provider::RaiseIfNumber(line, i, t, LINECALLINFOSTATE_TRUNK);
    return;
  }
  if (!IsAnyTrunk(t.View())) return;
  const bool leavesSystem = !IsSystemNumber(line.RDPN[i].View()) &&
                            (!IsSystemNumber(line.CDPN[i].View()) || !line.RDPN[i].empty());
  if (leavesSystem && IsExternalTrunk(t.View())) {
    line.szTrunk[i] = t;
    provider::RaiseIfNumber(line, i, t, LINECALLINFOSTATE_TRUNK);
  } else if (IsNodeTrunk(t.View())) {
    line.szTQXTrunk[i] = t;
    if (leavesSystem) RaiseCallInfo(line, i, TakePartnerTrunk(line, i, d.event.extensions));
  }
}

void TakeLinkageAndPartner(const Delivery& d) {
  d.Raise(UpdateCallLinkage(d.line, d.iCall, d.event.callLinkageData));
  TakePartnerData(d.line, d.iCall, d.event.extensions);
}

void RingBack(const Delivery& d) {
  LINE_STRUCTURE& line = d.line;
  const DWORD i = d.iCall;
  line.ActiveCall = static_cast<LONG>(i);
  SetCallStateOfSlot(line, i, LINECALLSTATE_RINGBACK, 0);
  TakeLinkageAndPartner(d);
  TakePartyNumber(line, line.CGPN[i], d.event.callingDevice);
  d.RaiseIfNumber(line.CGPN[i], LINECALLINFOSTATE_CALLERID, Report::kYes);
  C3_strcpy_CalledDeviceID(TextDestination(line.CDPN[i]), d.event.calledDevice);
  d.RaiseIfNumber(line.CDPN[i], LINECALLINFOSTATE_CALLEDID, Report::kYes);
  TakeRedirection(d, Report::kYes);
  SubstituteCaller(d, Variant::kStation, Report::kYes);
  TakeRingBackTrunk(d);
  const EventCause& cause = d.event.cause;
  if (Is(cause, Cause::kRedirected) || Is(cause, Cause::kDistributed)) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_REDIRECT));
  } else if (Is(cause, Cause::kTransfer)) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_TRANSFER));
  } else if (!line.RDPN[i].empty()) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_FWDUNCOND));
  }
}

// The parties of an offered call; a new call keeps its called number as dialled, unreported.
void TakeOfferedParties(const Delivery& d, Report report) {
  LINE_STRUCTURE& line = d.line;
  TakePartyNumber(line, line.CGPN[d.iCall], d.event.callingDevice);
  d.RaiseIfNumber(line.CGPN[d.iCall], LINECALLINFOSTATE_CALLERID, report);
  if (report == Report::kNo) {
    C3_strcpy_CalledDeviceID(TextDestination(line.CDPN[d.iCall]), d.event.calledDevice);
  } else {
    TakePartyNumber(line, line.CDPN[d.iCall], d.event.calledDevice);
  }
  d.RaiseIfNumber(line.CDPN[d.iCall], LINECALLINFOSTATE_CALLEDID, report);
  TakeRedirection(d, report);
  SubstituteCaller(d, Variant::kOffered, report);
}

void OfferedUpdate(const Delivery& d) {
  LINE_STRUCTURE& line = d.line;
  const DWORD i = d.iCall;
  TakeLinkageAndPartner(d);
  TakeOfferedParties(d, Report::kYes);
  d.Raise(TakeOfferedOrigin(d, Report::kYes));
  const EventCause& cause = d.event.cause;
  if (Is(cause, Cause::kRecall)) {
    line.ActiveCall = static_cast<LONG>(i);
    line.ConsultCall = kNoCall;
    SetCallStateOfSlot(line, i, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE);
    d.Raise(ChangeReason(line, i, LINECALLREASON_REMINDER));
  } else if (Is(cause, Cause::kRedirected) || Is(cause, Cause::kDistributed)) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_REDIRECT));
  } else if (Is(cause, Cause::kTransfer)) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_TRANSFER));
  } else if (Is(cause, Cause::kEnteringDistribution)) {
    line.bEnteringDistributionOnUCD[i] = 1;
    line.bAnswerNotPossible[i] = 1;
  } else {
    line.bAnswerNotPossible[i] = 0;
  }
  SetCallStateOfSlot(line, i, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE);
}

void NewOfferedCall(const Delivery& d) {
  LINE_STRUCTURE& line = d.line;
  const DWORD i = d.iCall;
  C3_copy_globallyUniqueCallLinkageID(line.CallLinkageID[i], d.event.callLinkageData);
  C3_copy_globallyUniqueThreadID(line.ThreadID[i], d.event.callLinkageData);
  TakePartnerData(line, i, d.event.extensions);
  TakeOfferedParties(d, Report::kNo);
  SetCallStateOfSlot(line, i, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE);
  if (line.htCall[i] == nullptr) return;  // TAPI did not take the call
  TakeOfferedOrigin(d, Report::kNo);
  RaiseCallInfo(line, i, LINECALLINFOSTATE_ORIGIN);
  provider::RaiseIfNumber(line, i, line.CGPN[i], LINECALLINFOSTATE_CALLERID);
  provider::RaiseIfNumber(line, i, line.CDPN[i], LINECALLINFOSTATE_CALLEDID);
  provider::RaiseIfNumber(line, i, line.RGPN[i], LINECALLINFOSTATE_REDIRECTINGID);
  provider::RaiseIfNumber(line, i, line.RDPN[i], LINECALLINFOSTATE_REDIRECTIONID);
  provider::RaiseIfNumber(line, i, line.szTrunk[i], LINECALLINFOSTATE_TRUNK);
  RaiseCallInfo(line, i, LINECALLINFOSTATE_CALLID);
  RaiseCallInfo(line, i, LINECALLINFOSTATE_RELATEDCALLID);
  line.ActiveCall = static_cast<LONG>(i);
  const EventCause& cause = d.event.cause;
  if (Is(cause, Cause::kCampOn)) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_CAMPEDON));
  } else if (Is(cause, Cause::kRedirected) || Is(cause, Cause::kDistributed)) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_REDIRECT));
  } else if (Is(cause, Cause::kTransfer)) {
    d.Raise(ChangeReason(line, i, LINECALLREASON_TRANSFER));
  } else {
    if (Is(cause, Cause::kEnteringDistribution)) {
      line.bEnteringDistributionOnUCD[i] = 1;
      line.bAnswerNotPossible[i] = 1;
    }
    if (!line.RDPN[i].empty()) d.Raise(ChangeReason(line, i, LINECALLREASON_FWDUNCOND));
  }
  line.lpfnEventProc(line.htLine, nullptr, LINE_LINEDEVSTATE, LINEDEVSTATE_RINGING, 1, 1);
}

}  // namespace

void C3_OnROSE_invoke_Delivered_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::deliveredCid);
  if (found.line == nullptr || found.events->delivered == nullptr) return;
  const DeliveredEvent& event = *found.events->delivered;
  if (event.connection == nullptr) return;
  DWORD iCall = C3_SearchExistingCall(found.iLine, event.connection, kPreferredStates);
  if (iCall >= MAX_CALLS) iCall = AllocateCallSlot(found.iLine, event.connection, kHandler);
  if (iCall >= MAX_CALLS) return;
  LINE_STRUCTURE& line = *found.line;
  if (IsFurtherAppearance({found.iLine, line, iCall, event})) return;
  if (!IsLineDevice(found.iLine, event.connection)) {
    RingBack({found.iLine, line, iCall, event});
  } else if (line.dwCallState[iCall] != kFreeCallSlot) {
    OfferedUpdate({found.iLine, line, iCall, event});
  } else if (line.lpfnEventProc != nullptr) {
    iCall = NewOfferedCallSlot(line, iCall);
    if (iCall == MAX_CALLS) return;
    NewOfferedCall({found.iLine, line, iCall, event});
  }
  DumpCallSlot(found.iLine, iCall);
}

}  // namespace korvane::provider
