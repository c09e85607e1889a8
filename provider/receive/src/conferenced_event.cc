// Calls joined into a conference. The line's conference is a conference call slot
// (ConfCall, connected) and one slot per party (ConfMembers, conferenced), all with the
// conference's new call id. The line conferenced two of its own calls (master), another
// device conferenced a call the line takes part in (member), or the line intruded into a call
// (silent participation).
#include <algorithm>

#include "call_change_steps.h"
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/call_change_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_receive/trunk_terms.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

constexpr const char* kHandler = "C3_OnROSE_invoke_Conferenced_Event";
constexpr int kSilentParticipation = 31;

struct Conference {
  DWORD iLine;
  LINE_STRUCTURE& line;
  const ConferencedEvent& event;
  DWORD p;
  PartyText controller;  // C
  PartyText added;       // A
  bool addedNotKnown;

  const CallLinkageData* NewLinkage() const {
    return NewCallLinkageData(event.callLinkageDataList);
  }
};

bool IsController(const Conference& c, const ConnectionListSeq& e) {
  return SameParty(EndpointText(c.line, e.endpoint), c.controller);
}

// The added party's entry: named by addedParty, or, when that is withheld, the last entry
// with a withheld endpoint.
bool IsAddedParty(const Conference& c, const ConnectionListSeq& e, bool last) {
  if (!c.addedNotKnown) return SameParty(c.added, EndpointText(c.line, e.endpoint));
  return last && C3_Is_ConnectionListSeqChoice_notKnown(e.endpoint);
}

// The entry index of a listed party; the first empty entry for a new one; kNoCall when the
// four entries are taken by others.
LONG MemberEntryFor(const LINE_STRUCTURE& line, DWORD k) {
  for (LONG w = 0; w < static_cast<LONG>(line.ConfMembers.size()); ++w)
    if (line.ConfMembers[w] == static_cast<LONG>(k)) return w;
  for (LONG w = 0; w < static_cast<LONG>(line.ConfMembers.size()); ++w)
    if (line.ConfMembers[w] == kNoCall) return w;
  return kNoCall;
}

bool HasFreeMemberEntry(const LINE_STRUCTURE& line) {
  return std::find(line.ConfMembers.begin(), line.ConfMembers.end(), kNoCall) !=
         line.ConfMembers.end();
}

// The four entries are taken: the party is not followed.
void PartyLeftOut(const PartyText& party) {
  DebugText(
      "\n\nXelt_3rd.TSP: WARNING, C3_OnROSE_invoke_Conferenced_Event, conference full, party "
      "\"%s\" left out\n\n",
      party.c_str());
}

// Lists slot k as a party; false when the four entries are taken.
bool AddMember(LINE_STRUCTURE& line, DWORD k) {
  const LONG w = MemberEntryFor(line, k);
  if (w == kNoCall) {
    PartyLeftOut(line.ConnPN[k]);
    return false;
  }
  line.ConfMembers[w] = static_cast<LONG>(k);
  return true;
}

// Slot k takes the conference's call id and linkage as they come, reported.
void TakeConferenceIds(const Conference& c, DWORD k, const ConnectionListSeq& e) {
  LINE_STRUCTURE& line = c.line;
  AssignOctets(line.CallID[k], ConnectionCallID(e.newConnection));
  C3_copy_globallyUniqueCallLinkageID(line.CallLinkageID[k], c.NewLinkage());
  C3_copy_globallyUniqueThreadID(line.ThreadID[k], c.NewLinkage());
  RaiseCallInfo(line, k, LINECALLINFOSTATE_CALLID);
  RaiseCallInfo(line, k, LINECALLINFOSTATE_RELATEDCALLID);
}

// The conference call becomes the line's active call; no call waits for a transfer. Its slot,
// MAX_CALLS when the line has none.
DWORD ActivateConference(LINE_STRUCTURE& line) {
  const DWORD conf = SlotOf(line.ConfCall);
  if (conf == MAX_CALLS) return conf;
  line.ActiveCall = line.ConfCall;
  line.ConsultCall = kNoCall;
  return conf;
}

void NewCallIdFrom(LINE_STRUCTURE& line, DWORD k, const ConnectionListSeq& e) {
  if (!TakeCallId(line, k, e.newConnection)) return;
  RaiseCallInfo(line, k, LINECALLINFOSTATE_CALLID);
  if (!IsMultiNodeSystem()) RaiseCallInfo(line, k, LINECALLINFOSTATE_RELATEDCALLID);
}

// The slot TAPI reserved for a conference call when a transfer was completed as a
// conference: free, with a handle and origin conference; MAX_CALLS when there is none.
DWORD ReservedConferenceSlot(const LINE_STRUCTURE& line) {
  for (DWORD k = 0; k < MAX_CALLS; ++k) {
    if (line.dwCallState[k] == kFreeCallSlot && line.htCall[k] != nullptr &&
        line.dwOrigin[k] == LINECALLORIGIN_CONFERENCE && static_cast<LONG>(k) != line.ConfCall)
      return k;
  }
  return MAX_CALLS;
}

// The conference call connected with origin conference: in the slot reserved for it, else in
// a new slot, announced. False when there is no slot or TAPI did not take the call.
bool CreateConferenceCall(Conference& c) {
  LINE_STRUCTURE& line = c.line;
  DWORD f = ReservedConferenceSlot(line);
  if (f == MAX_CALLS) f = SlotForNewCall(c.iLine, nullptr, kHandler);
  if (f == MAX_CALLS) return false;
  line.ConfCall = static_cast<LONG>(f);
  SetCallStateOfSlot(line, f, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  if (line.htCall[f] == nullptr) {
    line.ConfCall = kNoCall;
    return false;
  }
  line.dwOrigin[f] = LINECALLORIGIN_CONFERENCE;
  RaiseCallInfo(line, f, LINECALLINFOSTATE_ORIGIN);
  return true;
}

void MakeFirstParty(Conference& c) {
  LINE_STRUCTURE& line = c.line;
  line.ConfMembers[0] = static_cast<LONG>(c.p);
  SetCallStateOfSlot(line, c.p, LINECALLSTATE_CONFERENCED, ConferenceMode(line));
}

// Every party and the conference call carry the same ids.
void CopyIdsToParties(LINE_STRUCTURE& line) {
  const DWORD conf = SlotOf(line.ConfCall);
  if (conf == MAX_CALLS) return;
  for (const LONG member : line.ConfMembers) {
    const DWORD m = SlotOf(member);
    if (m == MAX_CALLS || m == conf) continue;
    if (!(line.CallID[m] == line.CallID[conf])) {
      line.CallID[m] = line.CallID[conf];
      RaiseCallInfo(line, m, LINECALLINFOSTATE_CALLID);
      if (!IsMultiNodeSystem()) RaiseCallInfo(line, m, LINECALLINFOSTATE_RELATEDCALLID);
    }
    if (!(line.CallLinkageID[m] == line.CallLinkageID[conf])) {
      line.CallLinkageID[m] = line.CallLinkageID[conf];
      if (!line.CallLinkageID[m].empty() && IsMultiNodeSystem())
        RaiseCallInfo(line, m, LINECALLINFOSTATE_RELATEDCALLID);
    }
    line.ThreadID[m] = line.ThreadID[conf];
  }
}

void Master(Conference& c, DWORD s) {
  LINE_STRUCTURE& line = c.line;
  if (line.ConfCall == kNoCall) {
    if (!CreateConferenceCall(c)) return;
    UpdateLinkageOf(line, c.p, c.NewLinkage());
    MakeFirstParty(c);
  }
  const DWORD conf = SlotOf(line.ConfCall);
  if (conf == MAX_CALLS) return;
  if (line.dwCallState[conf] != LINECALLSTATE_CONNECTED)
    SetCallStateOfSlot(line, conf, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  ActivateConference(line);
  const auto& entries = c.event.conferenceConnections;
  for (std::int32_t i = 0; i < entries.Count(); ++i) {
    const ConnectionListSeq& e = *entries[i];
    if (IsController(c, e)) {
      NewCallIdFrom(line, conf, e);
      UpdateLinkageOf(line, conf, c.NewLinkage());
    } else if (IsAddedParty(c, e, i + 1 == entries.Count())) {
      NewCallIdFrom(line, s, e);
      if (line.ConnPN[s].empty() && !c.addedNotKnown) {
        line.ConnPN[s] = EndpointText(line, e.endpoint);
        RaiseCallInfo(line, s, LINECALLINFOSTATE_CONNECTEDID);
      }
      UpdateLinkageOf(line, s, c.NewLinkage());
      // A party keeps its entry and a new one takes the first empty entry, whatever order
      // the switch lists them in.
      if (AddMember(line, s))
        SetCallStateOfSlot(line, s, LINECALLSTATE_CONFERENCED, ConferenceMode(line));
    }
  }
  CopyIdsToParties(line);
}

// The slot already holding the party: a live call other than the conference call, by its
// connected number or, for a withheld endpoint, by its trunk.
DWORD KnownPartySlot(const Conference& c, const ConnectionListSeq& e) {
  const LINE_STRUCTURE& line = c.line;
  const PartyText x = EndpointText(line, e.endpoint);
  const bool withheld = C3_Is_ConnectionListSeqChoice_notKnown(e.endpoint);
  const PartyText n = ConnectionDevice(line, e.newConnection);
  for (DWORD k = 0; k < MAX_CALLS; ++k) {
    if (!IsLiveSlot(line, k) || static_cast<LONG>(k) == line.ConfCall) continue;
    if (SameParty(line.ConnPN[k], x) || (withheld && SameParty(line.szTrunk[k], n))) return k;
  }
  return MAX_CALLS;
}

void TakePartyTrunk(LINE_STRUCTURE& line, DWORD k, const ConnectionListSeq& e) {
  const PartyText n = ConnectionDevice(line, e.newConnection);
  if (!IsMultiNodeSystem()) {
    if (e.associatedNID == nullptr) return;
    line.szTrunk[k] = n;
    RaiseIfNumber(line, k, n, LINECALLINFOSTATE_TRUNK);
    return;
  }
  if (!IsAnyTrunk(n.View())) return;
  if (IsSystemNumber(EndpointText(line, e.endpoint).View())) {
    if (IsNodeTrunk(n.View())) line.szTQXTrunk[k] = n;
  } else if (IsExternalTrunk(n.View())) {
    line.szTrunk[k] = n;
    RaiseIfNumber(line, k, n, LINECALLINFOSTATE_TRUNK);
  } else if (IsNodeTrunk(n.View())) {
    line.szTQXTrunk[k] = n;
  }
}

// A party of a conference made elsewhere: its known slot, or a new conferenced call.
void MemberParty(Conference& c, const ConnectionListSeq& e) {
  LINE_STRUCTURE& line = c.line;
  DWORD k = KnownPartySlot(c, e);
  if (k == MAX_CALLS) {
    if (!HasFreeMemberEntry(line)) {
      PartyLeftOut(EndpointText(line, e.endpoint));
      return;
    }
    k = SlotForNewCall(c.iLine, e.newConnection, kHandler);
    if (k == MAX_CALLS) return;
    SetCallStateOfSlot(line, k, LINECALLSTATE_CONFERENCED, ConferenceMode(line));
    if (line.htCall[k] == nullptr) {
      ResetCallSlot(line, k);
      return;
    }
    AddMember(line, k);
  } else {
    SetCallStateOfSlot(line, k, LINECALLSTATE_CONFERENCED, ConferenceMode(line));
  }
  TakeConferenceIds(c, k, e);
  line.ConnPN[k] = EndpointText(line, e.endpoint);
  RaiseCallInfo(line, k, LINECALLINFOSTATE_CONNECTEDID);
  TakePartyTrunk(line, k, e);
}

void Member(Conference& c) {
  LINE_STRUCTURE& line = c.line;
  if (line.ConfCall == kNoCall) {
    if (!CreateConferenceCall(c)) return;
    MakeFirstParty(c);
  }
  const DWORD conf = ActivateConference(line);
  if (conf == MAX_CALLS) return;
  const auto& entries = c.event.conferenceConnections;
  for (std::int32_t i = 0; i < entries.Count(); ++i) {
    const ConnectionListSeq& e = *entries[i];
    if (IsController(c, e)) {
      TakeConferenceIds(c, conf, e);
    } else if (IsOwnNumber(c.iLine, ConnectionDevice(line, e.newConnection))) {
      // The line's own entry: when the line was the one added, its call takes the new ids.
      if (IsAddedParty(c, e, i + 1 == entries.Count()) &&
          ConnectionCallID(e.newConnection) != nullptr &&
          !HoldsCall(line.CallID[c.p], e.newConnection))
        TakeConferenceIds(c, c.p, e);
    } else {
      MemberParty(c, e);
    }
  }
  CopyIdsToParties(line);
}

void SilentParticipation(Conference& c) {
  LINE_STRUCTURE& line = c.line;
  const DWORD p = c.p;
  line.ActiveCall = static_cast<LONG>(p);
  SetCallStateOfSlot(line, p, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  RaiseCallInfo(line, p, ChangeOrigin(line, p, LINECALLORIGIN_OUTBOUND));
  RaiseCallInfo(line, p, ChangeReason(line, p, LINECALLREASON_INTRUDE));
  const auto& entries = c.event.conferenceConnections;
  for (std::int32_t i = 0; i < entries.Count(); ++i) {
    const ConnectionListSeq& e = *entries[i];
    const PartyText x = EndpointText(line, e.endpoint);
    if (i == 0) {
      line.CDPN[p] = x;
      RaiseCallInfo(line, p, LINECALLINFOSTATE_CALLEDID);
      line.ConnPN[p] = x;
      RaiseCallInfo(line, p, LINECALLINFOSTATE_CONNECTEDID);
    }
    if (SameParty(x, c.controller)) {
      line.CGPN[p] = x;
      RaiseCallInfo(line, p, LINECALLINFOSTATE_CALLERID);
      AssignOctets(line.CallID[p], ConnectionCallID(e.newConnection));
      RaiseCallInfo(line, p, LINECALLINFOSTATE_CALLID);
    }
  }
  C3_copy_globallyUniqueCallLinkageID(line.CallLinkageID[p], c.NewLinkage());
  C3_copy_globallyUniqueThreadID(line.ThreadID[p], c.NewLinkage());
  RaiseCallInfo(line, p, LINECALLINFOSTATE_RELATEDCALLID);
}

// P: the live call of primaryOldCall that is not a party (a conference set-up's conference
// call holds the same call id); a call new to the line takes a free slot.
DWORD PrimarySlot(DWORD iLine, LINE_STRUCTURE& line, const ConnectionID* primary) {
  for (DWORD k = 0; k < MAX_CALLS; ++k) {
    if (IsLiveSlot(line, k) && HoldsCall(line.CallID[k], primary) && !IsConferenceMember(line, k))
      return k;
  }
  return SlotForNewCall(iLine, primary, kHandler);
}

DWORD SecondarySlot(DWORD iLine, const ConnectionID* secondary) {
  const DWORD s = FindCallSlot(iLine, secondary);
  return s != MAX_CALLS ? s : SlotForNewCall(iLine, secondary, kHandler);
}

}  // namespace

void C3_OnROSE_invoke_Conferenced_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::conferencedCid);
  if (found.line == nullptr || found.events->conferenced == nullptr) return;
  const ConferencedEvent& event = *found.events->conferenced;
  if (event.primaryOldCall == nullptr) return;
  LINE_STRUCTURE& line = *found.line;
  const DWORD p = PrimarySlot(found.iLine, line, event.primaryOldCall);
  if (p == MAX_CALLS) return;
  DWORD s = MAX_CALLS;
  if (event.secondaryOldCall != nullptr) {
    s = SecondarySlot(found.iLine, event.secondaryOldCall);
    if (s == MAX_CALLS) return;
  }
  Conference c{found.iLine,
               line,
               event,
               p,
               SubjectText(line, event.conferencingDevice),
               SubjectText(line, event.addedParty),
               C3_Is_SubjectDeviceID_notKnown(event.addedParty)};
  if (event.cause.Value() == kSilentParticipation) {
    SilentParticipation(c);
  } else if (s != MAX_CALLS) {
    Master(c, s);
  } else {
    Member(c);
  }
  DumpCallSlot(found.iLine, p);
  if (s != MAX_CALLS) DumpCallSlot(found.iLine, s);
}

}  // namespace korvane::provider
