// A call was answered, by the line or by the party the line called: the call becomes the
// line's connected, active call with the connected party, origin and trunk.
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/call_event_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_receive/trunk_terms.h"
#include "korvane/provider_requests/call_search.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

constexpr const char* kHandler = "C3_OnROSE_invoke_Established_Event";
constexpr DWORD kPreferredStates = LINECALLSTATE_OFFERING | LINECALLSTATE_RINGBACK;

bool IsIncoming(DWORD origin) {
  return origin == LINECALLORIGIN_INTERNAL || origin == LINECALLORIGIN_EXTERNAL ||
         origin == LINECALLORIGIN_UNKNOWN || origin == LINECALLORIGIN_INBOUND;
}

void TakeTrunk(LINE_STRUCTURE& line, DWORD i, PartyText& field, const PartyText& trunk) {
  field = trunk;
  if (&field == &line.szTrunk[i]) RaiseIfNumber(line, i, trunk, LINECALLINFOSTATE_TRUNK);
}

// Origin and trunk of an answered incoming call, by its calling device (C) and its
// originating network interface (O):
//
//   case                      node types 3 and 5                         other node types
//   calling notKnown          external; external trunk O to szTrunk,     external, trunk O
//                             node trunk O to szTQXTrunk
//   O present, not C          C outside the system: external, O's trunk  external; trunk O
//                             (or O with associated devices); else        with associated
//                             internal, node trunk O to szTQXTrunk        devices
//   otherwise                 C outside the system: external, C's trunk  associated devices:
//                             gives O; else internal, node trunk C gives  external, trunk O;
//                             szTQXTrunk O                                else internal
void TakeIncomingOrigin(LINE_STRUCTURE& line, DWORD i, const EstablishedEvent& event) {
  const PartyText o = ConnectionDevice(line, event.originatingNIDConnection, false);
  PartyText c;
  C3_strcpy_CallingDeviceID(TextDestination(c), event.callingDevice);
  ShortenSfrNumber(line, c);
  const bool associated = HasAssociatedDevice(event);
  const bool otherOrigin = event.originatingNIDConnection != nullptr && !(o == c);
  DWORD origin = LINECALLORIGIN_INTERNAL;
  if (!IsMultiNodeSystem()) {
    if (C3_Is_CallingDeviceID_notKnown(event.callingDevice) || otherOrigin || associated)
      origin = LINECALLORIGIN_EXTERNAL;
    const bool trunkO = C3_Is_CallingDeviceID_notKnown(event.callingDevice) || associated;
    if (trunkO) TakeTrunk(line, i, line.szTrunk[i], o);
  } else {
    // The number whose trunk kind decides where O goes.
    std::string_view kind = o.View();
    bool outside = true;
    const bool callerKnown = !C3_Is_CallingDeviceID_notKnown(event.callingDevice);
    if (callerKnown) {
      if (!otherOrigin) kind = c.View();
      outside = !IsSystemNumber(c.View());
    }
    if (outside) {
      origin = LINECALLORIGIN_EXTERNAL;
      if (IsExternalTrunk(kind)) {
        TakeTrunk(line, i, line.szTrunk[i], o);
      } else if (IsNodeTrunk(kind)) {
        TakeTrunk(line, i, line.szTQXTrunk[i], o);
      } else if (callerKnown && otherOrigin && associated) {
        TakeTrunk(line, i, line.szTrunk[i], o);
      }
    } else if (IsNodeTrunk(kind)) {
      TakeTrunk(line, i, line.szTQXTrunk[i], o);
    }
  }
  RaiseCallInfo(line, i, ChangeOrigin(line, i, origin));
}

// The trunk of an answered outgoing call: the answered connection's device.
void TakeOutgoingTrunk(LINE_STRUCTURE& line, DWORD i, const EstablishedEvent& event) {
  const PartyText t = ConnectionDevice(line, event.establishedConnection);
  if (!IsMultiNodeSystem()) {
    if (HasAssociatedDevice(event)) TakeTrunk(line, i, line.szTrunk[i], t);
    return;
  }
  if (!IsAnyTrunk(t.View())) return;
  if (!IsSystemNumber(line.ConnPN[i].View()) && IsExternalTrunk(t.View())) {
    TakeTrunk(line, i, line.szTrunk[i], t);
  } else if (IsNodeTrunk(t.View())) {
    TakeTrunk(line, i, line.szTQXTrunk[i], t);
  }
}

void Established(DWORD iLine, LINE_STRUCTURE& line, DWORD i, const EstablishedEvent& event) {
  line.ActiveCall = static_cast<LONG>(i);
  SetCallStateOfSlot(line, i, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  RaiseCallInfo(line, i, UpdateCallLinkage(line, i, event.callLinkageData));
  if (!KeepsStoredCaller(iLine) || line.CGPN[i].empty())
    TakePartyNumber(line, line.CGPN[i], event.callingDevice);
  RaiseIfNumber(line, i, line.CGPN[i], LINECALLINFOSTATE_CALLERID);
  TakePartyNumber(line, line.CDPN[i], event.calledDevice);
  RaiseIfNumber(line, i, line.CDPN[i], LINECALLINFOSTATE_CALLEDID);
  TakePartyNumber(line, line.RGPN[i], event.lastRedirectionDevice);
  if (!line.RGPN[i].empty()) {
    RaiseCallInfo(line, i, LINECALLINFOSTATE_REDIRECTINGID);
    TakePartyNumber(line, line.RDPN[i], event.answeringDevice);
    RaiseIfNumber(line, i, line.RDPN[i], LINECALLINFOSTATE_REDIRECTIONID);
  }
  TakePartnerData(line, i, event.extensions);
  if (IsIncoming(line.dwOrigin[i])) {
    TakePartyNumber(line, line.ConnPN[i], event.callingDevice);
    RaiseIfNumber(line, i, line.ConnPN[i], LINECALLINFOSTATE_CONNECTEDID);
    TakeIncomingOrigin(line, i, event);
  } else {
    TakePartyNumber(line, line.ConnPN[i], event.answeringDevice);
    RaiseIfNumber(line, i, line.ConnPN[i], LINECALLINFOSTATE_CONNECTEDID);
    TakeOutgoingTrunk(line, i, event);
  }
  RaiseCallInfo(line, i, TakePartnerTrunk(line, i, event.extensions));
  if (Is(event.cause, Cause::kCallPickup))
    RaiseCallInfo(line, i, ChangeReason(line, i, LINECALLREASON_PICKUP));
}

}  // namespace

void C3_OnROSE_invoke_Established_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::establishedCid);
  if (found.line == nullptr || found.events->established == nullptr) return;
  const EstablishedEvent& event = *found.events->established;
  if (event.establishedConnection == nullptr) return;
  DWORD iCall = C3_SearchExistingCall(found.iLine, event.establishedConnection, kPreferredStates);
  if (iCall >= MAX_CALLS)
    iCall = AllocateCallSlot(found.iLine, event.establishedConnection, kHandler);
  if (iCall >= MAX_CALLS) return;
  Established(found.iLine, *found.line, iCall, event);
  DumpCallSlot(found.iLine, iCall);
}

}  // namespace korvane::provider
