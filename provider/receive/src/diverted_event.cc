// A call diverted: forwarded, parked, redirected, distributed, picked up or recalled. When the
// diverted connection is the line's own, the call has left the line (disconnected, then
// idle); at another device only its call information changes. A diversion away from one
// appearance of a multi-line group ends the call only when no appearance is left.
#include <algorithm>
#include <array>

#include "call_change_steps.h"
#include "call_event_steps.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider_receive/call_change_handlers.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/mulap_list.h"
#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {

using namespace CSTA3V6;
using namespace tapi;

namespace {

constexpr const char* kHandler = "C3_OnROSE_invoke_Diverted_Event";

// What a diversion elsewhere changes on the line's call.
enum class Elsewhere { kPartiesReasonLinkage, kReasonLinkage, kNothing };

struct DiversionGroup {
  std::array<int, 5> causes;  // 0: unused
  DWORD reason;
  DWORD disconnectMode;
  Elsewhere elsewhere;
};

// Every other cause (callForwardImmediate and callForward among them) changes nothing.
constexpr DiversionGroup kGroups[] = {
    {{7, 8, 25, 28, 38},  // callForwardBusy, callForwardNoAnswer, park, redirected, distributed
     LINECALLREASON_REDIRECT,
     LINEDISCONNECTMODE_FORWARDED,
     Elsewhere::kPartiesReasonLinkage},
    {{11}, LINECALLREASON_PICKUP, LINEDISCONNECTMODE_PICKUP, Elsewhere::kReasonLinkage},
    {{27}, LINECALLREASON_REMINDER, LINEDISCONNECTMODE_FORWARDED, Elsewhere::kNothing},
};

const DiversionGroup* GroupOf(const EventCause& cause) {
  const int value = cause.Value();
  for (const DiversionGroup& group : kGroups) {
    if (value != 0 && std::ranges::find(group.causes, value) != group.causes.end()) return &group;
  }
  return nullptr;
}

void RedirectParties(LINE_STRUCTURE& line, DWORD k, const DivertedEvent& event) {
  TakePartyNumber(line, line.RGPN[k], event.divertingDevice);
  RaiseIfNumber(line, k, line.RGPN[k], LINECALLINFOSTATE_REDIRECTINGID);
  TakePartyNumber(line, line.RDPN[k], event.newDestination);
  RaiseIfNumber(line, k, line.RDPN[k], LINECALLINFOSTATE_REDIRECTIONID);
}

// The diverted appearance leaves the slot's list; true while others remain.
bool AppearancesRemain(const LINE_STRUCTURE& line, DWORD iLine, DWORD k,
                       const ConnectionID* connection) {
  const PartyText device = ConnectionDevice(line, connection, /*shorten=*/false);
  if (!C3_is_SFR_format(device.c_str())) return false;
  if (C3_is_aszMULAPconnectionList_empty(iLine, k)) {
    TspOutputDebugString(std::string("Xelt_3rd: INFO, ") + kHandler + ", no appearances\n");
    return false;
  }
  if (C3_remove_SFR_format_EXT_to_aszMULAPconnectionList(iLine, k, device.c_str()) ==
      kNoMulapEntry) {
    TspOutputDebugString(std::string("Xelt_3rd: ERROR, ") + kHandler + ", appearance not found\n");
    return false;
  }
  TspOutputDebugString(std::string("Xelt_3rd: INFO, ") + kHandler + ", appearance removed\n");
  const bool remain = !C3_is_aszMULAPconnectionList_empty(iLine, k);
  TspOutputDebugString(
      std::string("Xelt_3rd: INFO, ") + kHandler +
      (remain ? ", at least one appearance remaining\n" : ", no appearance remaining\n"));
  return remain;
}

void Divert(DWORD iLine, LINE_STRUCTURE& line, DWORD k, const DivertedEvent& event,
            const DiversionGroup& group) {
  if (!IsLineDevice(iLine, event.connection)) {
    if (group.elsewhere == Elsewhere::kNothing) return;
    if (group.elsewhere == Elsewhere::kPartiesReasonLinkage) RedirectParties(line, k, event);
    RaiseCallInfo(line, k, ChangeReason(line, k, group.reason));
    UpdateLinkageOf(line, k, event.callLinkageData);
    return;
  }
  // The call left the line.
  SetCallStateOfSlot(line, k, LINECALLSTATE_DISCONNECTED, group.disconnectMode);
  RedirectParties(line, k, event);
  RaiseCallInfo(line, k, ChangeReason(line, k, group.reason));
  UpdateLinkageOf(line, k, event.callLinkageData);
  SetCallStateOfSlot(line, k, LINECALLSTATE_IDLE, 0);
}

}  // namespace

void C3_OnROSE_invoke_Diverted_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const CallEvent found = CallEventOf(message, dwSwitchID, CallControlEvents1::divertedCid);
  if (found.line == nullptr || found.events->diverted == nullptr) return;
  const DivertedEvent& event = *found.events->diverted;
  if (event.connection == nullptr) return;
  LINE_STRUCTURE& line = *found.line;
  DWORD k = FindCallSlot(found.iLine, event.connection);
  if (k == MAX_CALLS) k = SlotForNewCall(found.iLine, event.connection, kHandler);
  if (k == MAX_CALLS) return;
  if (AppearancesRemain(line, found.iLine, k, event.connection)) return;
  if (const DiversionGroup* group = GroupOf(event.cause))
    Divert(found.iLine, line, k, event, *group);
  DumpCallSlot(found.iLine, k);
}

}  // namespace korvane::provider
