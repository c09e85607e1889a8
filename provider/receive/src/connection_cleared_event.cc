// A connection of a call was released. For the line's conference call: the party that left
// goes idle and a conference down to one party becomes that party's two-party call; when no
// party left, the line itself did and the whole conference ends. For any other call: the
// device leaves the call's appearance list, and the line's own connection ends the call.
#include <array>

#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider_receive/call_event_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/mulap_list.h"
#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

struct Clearing {
  DWORD iLine;
  LINE_STRUCTURE& line;
  DWORD iCall;
  const ConnectionClearedEvent& event;
};

// The first slot in use that holds the call; never a free one.
DWORD LiveSlotOfCall(const LINE_STRUCTURE& line, const ConnectionID* connection) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (IsLiveSlot(line, i) && HoldsCall(line.CallID[i], connection)) return i;
  }
  return MAX_CALLS;
}

// Texts of equal content where an empty one never matches: a party without a number is not
// the one that left.
bool SameNumber(const PartyText& a, const PartyText& b) { return !a.empty() && a == b; }

// The index in ConfMembers of the party that left; kNoCall when none did.
LONG PartyThatLeft(const Clearing& c) {
  const LINE_STRUCTURE& line = c.line;
  const PartyText dropped = ConnectionDevice(line, c.event.droppedConnection, false);
  PartyText own;
  AssignParty(own, LineDevice(c.iLine));
  const bool droppedElsewhere = !dropped.empty() && !(dropped == own);
  const bool withheld = C3_Is_SubjectDeviceID_notKnown(c.event.releasingDevice);
  PartyText releasing;
  if (!withheld) C3_strcpy_SubjectDeviceID(TextDestination(releasing), c.event.releasingDevice);
  for (LONG w = 0; w < static_cast<LONG>(line.ConfMembers.size()); ++w) {
    if (line.ConfMembers[w] == kNoCall) break;
    const DWORD m = SlotOf(line.ConfMembers[w]);
    if (m == MAX_CALLS) continue;
    const bool byTrunk = droppedElsewhere && SameNumber(line.szTrunk[m], dropped);
    if (withheld) {
      if (byTrunk || (droppedElsewhere && SameNumber(line.szTQXTrunk[m], dropped))) return w;
    } else if (SameNumber(line.ConnPN[m], releasing) || byTrunk) {
      return w;
    }
  }
  return kNoCall;
}

// A conference down to one party M becomes M's two-party call.
void ResolveConference(LINE_STRUCTURE& line) {
  const DWORD conf = SlotOf(line.ConfCall);
  const DWORD m = SlotOf(line.ConfMembers[0]);
  if (m == MAX_CALLS) {
    // The last party has gone: a set-up whose consultation never joined.
    SetCallStateOfSlot(line, conf, LINECALLSTATE_IDLE, 0);
    line.ConfCall = kNoCall;
    return;
  }
  if (line.ConfMembers[1] != kNoCall) return;
  if (line.ConsultCall == line.ConfCall) {
    line.ConsultCall = static_cast<LONG>(m);
    SetCallStateOfSlot(line, m, LINECALLSTATE_ONHOLDPENDTRANSFER, 0);
  } else if (line.ConsultCall == kNoCall && conf < MAX_CALLS &&
             line.dwCallState[conf] != LINECALLSTATE_ONHOLD) {
    SetCallStateOfSlot(line, m, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    line.ActiveCall = static_cast<LONG>(m);
  } else {
    SetCallStateOfSlot(line, m, LINECALLSTATE_ONHOLD, 0);
  }
  SetCallStateOfSlot(line, conf, LINECALLSTATE_IDLE, 0);
  line.ConfMembers[0] = kNoCall;
  line.ConfCall = kNoCall;
}

void ConferenceCleared(const Clearing& c) {
  LINE_STRUCTURE& line = c.line;
  const CallLinkageData* linkage = c.event.callLinkageData;
  const LONG w = line.ConfMembers[0] == kNoCall ? kNoCall : PartyThatLeft(c);
  if (w != kNoCall) {
    const DWORD m = SlotOf(line.ConfMembers[w]);
    SetCallStateOfSlot(line, m, LINECALLSTATE_IDLE, 0);
    UpdateLinkageOf(line, m, linkage);
    for (std::size_t k = static_cast<std::size_t>(w); k + 1 < line.ConfMembers.size(); ++k)
      line.ConfMembers[k] = line.ConfMembers[k + 1];
    line.ConfMembers.back() = kNoCall;
    ResolveConference(line);
    return;
  }
  // No party left: the line itself left, and the conference ends for it.
  for (LONG& member : line.ConfMembers) {
    if (member == kNoCall) break;
    const DWORD m = SlotOf(member);
    SetCallStateOfSlot(line, m, LINECALLSTATE_IDLE, 0);
    UpdateLinkageOf(line, m, linkage, LinkageReport::kAlways);
    member = kNoCall;
  }
  const DWORD conf = SlotOf(line.ConfCall);
  SetCallStateOfSlot(line, conf, LINECALLSTATE_IDLE, 0);
  UpdateLinkageOf(line, conf, linkage, LinkageReport::kAlways);
  line.ConfCall = kNoCall;
}

// The device leaves the call's appearance list; true while other appearances remain.
bool AppearancesRemain(const Clearing& c) {
  const PartyText dropped = ConnectionDevice(c.line, c.event.droppedConnection, false);
  if (!C3_is_SFR_format(dropped.c_str())) return false;
  if (C3_is_aszMULAPconnectionList_empty(c.iLine, c.iCall)) {
    TspOutputDebugString(
        "Xelt_3rd: INFO, C3_OnROSE_invoke_ConnectionCleared_Event, no appearances");
    return false;
  }
  if (C3_remove_SFR_format_EXT_to_aszMULAPconnectionList(c.iLine, c.iCall, dropped.c_str()) ==
      kNoMulapEntry) {
    TspOutputDebugString(
        "Xelt_3rd: ERROR, C3_OnROSE_invoke_ConnectionCleared_Event, appearance not found");
    return false;
  }
  TspOutputDebugString(
      "Xelt_3rd: INFO, C3_OnROSE_invoke_ConnectionCleared_Event, appearance removed");
  if (!C3_is_aszMULAPconnectionList_empty(c.iLine, c.iCall)) {
    TspOutputDebugString(
        "Xelt_3rd: INFO, C3_OnROSE_invoke_ConnectionCleared_Event, at least one appearance "
        "remaining");
    return true;
  }
  TspOutputDebugString(
      "Xelt_3rd: INFO, C3_OnROSE_invoke_ConnectionCleared_Event, no appearance remaining");
  return false;
}

}  // namespace

void C3_OnROSE_invoke_ConnectionCleared_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found =
      CallEventOf(message, dwSwitchID, CallControlEvents1::connectionClearedCid);
  if (found.line == nullptr || found.events->connectionCleared == nullptr) return;
  const ConnectionClearedEvent& event = *found.events->connectionCleared;
  LINE_STRUCTURE& line = *found.line;
  const DWORD iCall = LiveSlotOfCall(line, event.droppedConnection);
  if (iCall == MAX_CALLS) return;
  const Clearing c{found.iLine, line, iCall, event};
  if (IsConferenceCallOf(line, event.droppedConnection)) {
    ConferenceCleared(c);
  } else {
    if (AppearancesRemain(c)) return;
    if (IsLineDevice(found.iLine, event.droppedConnection)) {
      if (line.ConsultCall == static_cast<LONG>(iCall)) line.ConsultCall = kNoCall;
      SetCallStateOfSlot(line, iCall, LINECALLSTATE_IDLE, 0);
      UpdateLinkageOf(line, iCall, event.callLinkageData);
    }
  }
  DumpCallSlot(found.iLine, iCall);
}

}  // namespace korvane::provider
