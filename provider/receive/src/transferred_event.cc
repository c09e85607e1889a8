// A call transferred. Every line that takes part sees the event under its own monitor and
// plays one role: D1 transferred the call (its calls end), D2 stays in the call (which now
// goes to the new party), D3 is the transferred-to device (its call now comes from the new
// party). A single-step transfer names the parties by their endpoints and brings D3 a new
// offered call; a normal transfer names them by their new connections.
#include <array>

#include "call_change_steps.h"
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/call_change_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_receive/trunk_terms.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/call_search.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

constexpr const char* kHandler = "C3_OnROSE_invoke_Transferred_Event";
constexpr int kSingleStepTransfer = 52;

enum class Role { kD1, kD2, kD3 };

struct Transfer {
  DWORD iLine;
  LINE_STRUCTURE& line;
  const TransferredEvent& event;
  bool singleStep;
  DWORD p;
  DWORD s;  // MAX_CALLS without secondaryOldCall
};

// ---- building blocks of the roles

enum class Rgpn : bool { kShortened, kAsReceived };

void RedirectParties(const Transfer& t, DWORD k, Rgpn rgpn = Rgpn::kShortened) {
  LINE_STRUCTURE& line = t.line;
  if (rgpn == Rgpn::kShortened) {
    TakePartyNumber(line, line.RGPN[k], t.event.transferringDevice);
  } else {
    C3_strcpy_SubjectDeviceID(TextDestination(line.RGPN[k]), t.event.transferringDevice);
  }
  RaiseIfNumber(line, k, line.RGPN[k], LINECALLINFOSTATE_REDIRECTINGID);
  TakePartyNumber(line, line.RDPN[k], t.event.transferredToDevice);
  RaiseIfNumber(line, k, line.RDPN[k], LINECALLINFOSTATE_REDIRECTIONID);
}

void Reason(const Transfer& t, DWORD k) {
  RaiseCallInfo(t.line, k, ChangeReason(t.line, k, LINECALLREASON_TRANSFER));
}

void Linkage(const Transfer& t, DWORD k) {
  UpdateLinkageOf(t.line, k, NewCallLinkageData(t.event.callLinkageDataList));
}

void Origin(const Transfer& t, DWORD k, DWORD origin) {
  RaiseCallInfo(t.line, k, ChangeOrigin(t.line, k, origin));
}

void SetTrunk(LINE_STRUCTURE& line, DWORD k, const PartyText& n) {
  line.szTrunk[k] = n;
  RaiseIfNumber(line, k, n, LINECALLINFOSTATE_TRUNK);
}

// A party reached over a trunk: an external trunk is the call's trunk, a trunk between the
// system's nodes its node trunk.
void ExternalOrNodeTrunk(LINE_STRUCTURE& line, DWORD k, const PartyText& n) {
  if (IsExternalTrunk(n.View())) {
    SetTrunk(line, k, n);
  } else if (IsNodeTrunk(n.View())) {
    line.szTQXTrunk[k] = n;
  }
}

// The party an entry names: E its endpoint, N its new connection's device.
struct Party {
  const ConnectionListSeq& entry;
  PartyText e;
  PartyText n;
  bool withheld;  // the endpoint is present and of the notKnown choice
};

// The line stays in the call: the party is now its called and connected party.
void D2Party(const Transfer& t, DWORD k, const Party& party) {
  LINE_STRUCTURE& line = t.line;
  line.CDPN[k] = party.e;
  RaiseCallInfo(line, k, LINECALLINFOSTATE_CALLEDID);
  line.ConnPN[k] = party.e;
  RaiseCallInfo(line, k, LINECALLINFOSTATE_CONNECTEDID);
  if (!IsMultiNodeSystem()) {
    if (party.withheld || party.entry.associatedNID != nullptr) SetTrunk(line, k, party.n);
  } else if (party.withheld) {
    ExternalOrNodeTrunk(line, k, party.n);
  } else if (IsAnyTrunk(party.n.View())) {
    if (!IsSystemNumber(party.e.View())) {
      ExternalOrNodeTrunk(line, k, party.n);
    } else if (IsNodeTrunk(party.n.View())) {
      line.szTQXTrunk[k] = party.n;
    }
  }
}

// The line is the transferred-to device: the party is now its calling and connected party,
// and where it comes from gives the call's origin and trunk.
void D3Party(const Transfer& t, DWORD k, const Party& party) {
  LINE_STRUCTURE& line = t.line;
  const PartyText& e = party.e;
  const PartyText& n = party.n;
  line.CGPN[k] = e;
  RaiseCallInfo(line, k, LINECALLINFOSTATE_CALLERID);
  line.ConnPN[k] = e;
  RaiseCallInfo(line, k, LINECALLINFOSTATE_CONNECTEDID);
  const bool multiNode = IsMultiNodeSystem();
  if (party.withheld) {
    Origin(t, k, LINECALLORIGIN_EXTERNAL);
    if (multiNode) {
      ExternalOrNodeTrunk(line, k, n);
    } else {
      SetTrunk(line, k, n);
    }
  } else if (!(e == n)) {
    if (!IsSystemNumber(e.View())) {
      Origin(t, k, LINECALLORIGIN_EXTERNAL);
      if (IsNodeTrunk(n.View())) {
        line.szTQXTrunk[k] = n;
      } else {
        SetTrunk(line, k, n);
      }
    } else {
      Origin(t, k, LINECALLORIGIN_INTERNAL);
      if (IsNodeTrunk(n.View())) line.szTQXTrunk[k] = n;
    }
  } else if (multiNode) {
    if (!IsSystemNumber(e.View())) {
      Origin(t, k, LINECALLORIGIN_EXTERNAL);
      if (IsExternalTrunk(e.View())) {
        line.szTrunk[k] = n;
      } else if (IsNodeTrunk(e.View())) {
        line.szTQXTrunk[k] = n;
      }
    } else {
      Origin(t, k, LINECALLORIGIN_INTERNAL);
      if (IsNodeTrunk(e.View())) line.szTQXTrunk[k] = n;
    }
  } else if (party.entry.associatedNID != nullptr) {
    Origin(t, k, LINECALLORIGIN_EXTERNAL);
    SetTrunk(line, k, n);
  } else {
    Origin(t, k, LINECALLORIGIN_INTERNAL);
  }
}

using PartyRule = void (*)(const Transfer&, DWORD, const Party&);

// The entries in list order: the line's own entry gives its new call id, every other entry
// is the party the rule takes.
void EntryWalk(const Transfer& t, DWORD k, PartyRule rule) {
  LINE_STRUCTURE& line = t.line;
  const auto& entries = t.event.transferredConnections;
  for (std::int32_t i = 0; i < entries.Count(); ++i) {
    const ConnectionListSeq& entry = *entries[i];
    const Party party{
        entry, EndpointText(line, entry.endpoint), ConnectionDevice(line, entry.newConnection),
        entry.endpoint != nullptr && C3_Is_ConnectionListSeqChoice_notKnown(entry.endpoint)};
    if (IsOwnNumber(t.iLine, t.singleStep ? party.e : party.n)) {
      AssignOctets(line.CallID[k], ConnectionCallID(entry.newConnection));
      RaiseCallInfo(line, k, LINECALLINFOSTATE_CALLID);
      if (!IsMultiNodeSystem()) RaiseCallInfo(line, k, LINECALLINFOSTATE_RELATEDCALLID);
    } else {
      rule(t, k, party);
    }
  }
}

// ---- the roles, each a list of steps on the line

bool D1Normal(const Transfer& t) {
  if (t.s == MAX_CALLS) return false;  // the transferring device needs both of its calls
  LINE_STRUCTURE& line = t.line;
  RedirectParties(t, t.p);
  RedirectParties(t, t.s);
  Reason(t, t.p);
  Reason(t, t.s);
  Linkage(t, t.p);
  Linkage(t, t.s);
  line.ConsultCall = kNoCall;
  SetCallStateOfSlot(line, t.p, LINECALLSTATE_IDLE, 0);
  SetCallStateOfSlot(line, t.s, LINECALLSTATE_IDLE, 0);
  // A conference set-up pending on the transferred call is dissolved with it.
  const DWORD q =
      C3_SearchExistingCall(t.iLine, t.event.primaryOldCall, LINECALLSTATE_ONHOLDPENDCONF);
  if (q < MAX_CALLS && q != t.p && line.dwCallState[q] == LINECALLSTATE_ONHOLDPENDCONF) {
    line.ConfMembers.fill(kNoCall);
    line.ConfCall = kNoCall;
    SetCallStateOfSlot(line, q, LINECALLSTATE_IDLE, 0);
  }
  return true;
}

bool D1SingleStep(const Transfer& t) {
  RedirectParties(t, t.p, Rgpn::kAsReceived);
  Reason(t, t.p);
  Linkage(t, t.p);
  SetCallStateOfSlot(t.line, t.p, LINECALLSTATE_IDLE, 0);
  return true;
}

bool D2(const Transfer& t) {
  EntryWalk(t, t.p, &D2Party);
  RedirectParties(t, t.p);
  Origin(t, t.p, LINECALLORIGIN_OUTBOUND);
  Reason(t, t.p);
  Linkage(t, t.p);
  TakePartnerData(t.line, t.p, t.event.extensions);
  SetCallStateOfSlot(t.line, t.p, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
  return true;
}

bool D3Normal(const Transfer& t) {
  EntryWalk(t, t.p, &D3Party);
  RedirectParties(t, t.p);
  Reason(t, t.p);
  Linkage(t, t.p);
  TakePartnerData(t.line, t.p, t.event.extensions);
  return true;
}

// A new offered call; when TAPI refuses it nothing more happens.
bool D3SingleStep(const Transfer& t) {
  if (OfferCall(t.line, t.p, LINEOFFERINGMODE_ACTIVE)) D3Normal(t);
  return true;
}

// The steps of each role; false: the event ends without the slot dump.
struct RoleSteps {
  Role role;
  bool singleStep;
  bool (*steps)(const Transfer&);
};
constexpr RoleSteps kRoleSteps[] = {
    {Role::kD1, false, &D1Normal}, {Role::kD1, true, &D1SingleStep},
    {Role::kD2, false, &D2},       {Role::kD2, true, &D2},
    {Role::kD3, false, &D3Normal}, {Role::kD3, true, &D3SingleStep},
};

Role RoleOf(const Transfer& t) {
  const LINE_STRUCTURE& line = t.line;
  if (IsOwnNumber(t.iLine, SubjectText(line, t.event.transferringDevice))) return Role::kD1;
  if (t.singleStep) {
    return IsOwnNumber(t.iLine, SubjectText(line, t.event.transferredToDevice)) ? Role::kD3
                                                                                : Role::kD2;
  }
  const auto& entries = t.event.transferredConnections;
  const bool thisIsDeviceD3 =
      entries.Count() >= 2 &&
      IsOwnNumber(t.iLine, ConnectionDevice(line, entries[1]->newConnection));
  return thisIsDeviceD3 ? Role::kD3 : Role::kD2;
}

DWORD SlotOfCall(DWORD iLine, const ConnectionID* connection) {
  const DWORD k = FindCallSlot(iLine, connection);
  return k != MAX_CALLS ? k : SlotForNewCall(iLine, connection, kHandler);
}

}  // namespace

void C3_OnROSE_invoke_Transferred_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::transferredCid);
  if (found.line == nullptr || found.events->transferred == nullptr) return;
  const TransferredEvent& event = *found.events->transferred;
  if (event.primaryOldCall == nullptr) return;
  const DWORD p = SlotOfCall(found.iLine, event.primaryOldCall);
  if (p == MAX_CALLS) return;
  DWORD s = MAX_CALLS;
  if (event.secondaryOldCall != nullptr) {
    s = SlotOfCall(found.iLine, event.secondaryOldCall);
    if (s == MAX_CALLS) return;
  }
  const Transfer t{
      found.iLine, *found.line, event, event.cause.Value() == kSingleStepTransfer, p, s};
  const Role role = RoleOf(t);
  for (const RoleSteps& row : kRoleSteps) {
    if (row.role != role || row.singleStep != t.singleStep) continue;
    if (!row.steps(t)) return;
    break;
  }
  DumpCallSlot(found.iLine, p);
  if (s != MAX_CALLS) DumpCallSlot(found.iLine, s);
}

}  // namespace korvane::provider
