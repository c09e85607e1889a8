// The snapshot of a device: the initial status query takes over the calls the PBX holds,
// the consistency query idles the calls it no longer holds.
#include <bitset>
#include <mutex>
#include <string>

#include "korvane/privdata_items/vendor_private_data.h"
#include "korvane/provider/call_data_list.h"
#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/mulap_list.h"
#include "korvane/provider_requests/sfr_format.h"
#include "korvane/provider_results/result_handlers.h"
#include "result_frame.h"
#include "snapshot_states.h"

namespace korvane::provider {

using namespace CSTA3V6;
using privdata::OfficePrivateDataElement;

namespace {

constexpr const char* kHandler = "C3_OnROSE_result_SnapshotDevice";
// The two RequestedFeature values the handler acts on; an entry with another value is only
// cleared.
constexpr DWORD kInitialStatusQuery = 0x100;
constexpr DWORD kConsistencyQuery = 0x200;
constexpr std::uint16_t kConsistencyCategory = 7;
constexpr std::uint16_t kResourceCategory = 28;
constexpr std::size_t kDeviceTextSize = 80;

using Items = asn1::AsnList<SnapshotDeviceResponseInfo>;
using Elements = privdata::ElementList<OfficePrivateDataElement>;
using SlotSet = std::bitset<MAX_CALLS>;

// What both queries work on. items points into the message, so a Snapshot must not outlive the
// handler's run. line is a reference, so functions that take a const Snapshot still change the
// station's line.
struct Snapshot {
  DWORD station;
  LINE_STRUCTURE& line;
  const Items* items;        // null: the result holds no snapshot data
  const Elements* elements;  // null: no vendor element list
};

// ---- the items

std::string ItemDevice(const LINE_STRUCTURE& line, const ConnectionID* connection) {
  // Gives the item's device in a form that can be compared with the station's number. A text in
  // SFR format is reduced to its DN part when the line has bSFRFormat set, else to its EXT part;
  // another text is returned as it is.
  char device[kDeviceTextSize] = {};
  C3_strcpy_Connection_Device(device, connection);
  if (C3_is_SFR_format(device)) {
    char part[kDeviceTextSize] = {};
    if (line.bSFRFormat) {
      C3_strcpy_SFR_format_DN(part, device);
    } else {
      C3_strcpy_SFR_format_EXT(part, device);
    }
    return part;
  }
  return device;
}

// False for an item of another device: the handling ends there.
bool ItemOfStation(const Snapshot& snapshot, const SnapshotDeviceResponseInfo& item) {
  // The whole text must be equal. StationNumber stays within 13 characters, so a longer device
  // text cannot match.
  const std::string device = ItemDevice(snapshot.line, item.connectionIdentifier);
  if (device == StationNumber(snapshot.station)) return true;
  DebugText(
      "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_SnapshotDevice, DeviceID \"%s\" is not the "
      "station's\n\n",
      device.c_str());
  return false;
}

// An empty slot id or a connection without a call id matches nothing, so two missing ids do not
// count as one call. The lengths are compared first, which keeps the octet comparison within both
// buffers.
bool SameCall(const OctetField<8>& slotId, const ConnectionID* connection) {
  const asn1::AsnOcts* callId = ConnectionCallID(connection);
  return callId != nullptr && !slotId.empty() && slotId.size() == callId->Length() &&
         std::equal(slotId.data(), slotId.data() + slotId.size(), callId->Octets());
}

// Only dwCallState decides. A free slot may already carry a CallID and an origin, which is how
// TakeConnectionIds prepares it.
bool InUse(const LINE_STRUCTURE& line, DWORD iCall) {
  return line.dwCallState[iCall] != kFreeCallSlot;
}

// Finds the lowest slot with the connection's call id among the used slots or, with inUse false,
// among the free ones. MAX_CALLS means none, so test for it before using the result as an index.
DWORD SlotHoldingCall(const LINE_STRUCTURE& line, const ConnectionID* connection, bool inUse) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (InUse(line, i) == inUse && SameCall(line.CallID[i], connection)) return i;
  }
  return MAX_CALLS;
}

// Adds the item's device to the slot's appearance list, once per device. A device text not in SFR
// format is no appearance and leaves the list alone.
void AddMulapAppearance(const Snapshot& snapshot, DWORD iCall, const ConnectionID* connection) {
  char device[kDeviceTextSize] = {};
  C3_strcpy_Connection_Device(device, connection);
  if (!C3_is_SFR_format(device)) return;
  const DWORD iLine = snapshot.station;
  const char* what = "additional appearance added";
  // An empty list cannot hold a duplicate, so the search is needed only for a list with entries.
  if (C3_is_aszMULAPconnectionList_empty(iLine, iCall)) {
    what = "1st appearance added";
  } else if (C3_is_SFR_format_EXT_in_aszMULAPconnectionList(iLine, iCall, device)) {
    DebugText("\n\nXelt_3rd.TSP: C3_OnROSE_result_SnapshotDevice, already known appearance\n\n");
    return;
  }
  C3_add_SFR_format_EXT_to_aszMULAPconnectionList(iLine, iCall, device);
  DebugText(
      (std::string("\n\nXelt_3rd.TSP: C3_OnROSE_result_SnapshotDevice, ") + what + "\n\n").c_str());
}

// ---- initial status query

// Event 1041 with the line's call states: no slot was left for a call.
void NoSlotLeft(const Snapshot& snapshot) {
  const DWORD station = snapshot.station;
  // May write event 1006 for the station's switch ahead of event 1041; it does not stop the
  // report.
  CheckSwitchOfStation(station, kHandler);
  const std::string number = StationNumber(station);
  const std::string text =
      FormatText("in C3_OnROSE_result_SnapshotDevice for DeviceID = \"%s\"", number.c_str());
  DebugText(
      "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_SnapshotDevice, MAX_CALLS exceeded for "
      "DeviceID = \"%s\"\n\n",
      number.c_str());
  PlainEvent(kErrorEvent, kResourceCategory, 1041, text, sizeof(DWORD) * MAX_CALLS,
             snapshot.line.dwCallState.data());
}

// Gives the lowest free slot not in except, or MAX_CALLS. With slot 0 in use and slot 1 in except,
// the result is 2 if that slot is free.
DWORD FirstFreeSlot(const LINE_STRUCTURE& line, const SlotSet& except = {}) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (!InUse(line, i) && !except[i]) return i;
  }
  return MAX_CALLS;
}

// The PrivSDConnectionID elements name the calls and their direction in free slots, one
// slot each, before the items claim them. False when no free slot was left.
bool TakeConnectionIds(const Snapshot& snapshot, SlotSet& named) {
  // A result without vendor elements is no failure: the items then take the free slots in order.
  if (snapshot.elements == nullptr) return true;
  for (const OfficePrivateDataElement& element : *snapshot.elements) {
    if (const auto* length = element.Get<OfficePrivateDataElement::PrivCallQLenCid>()) {
      DebugText("\n\nXelt_3rd.TSP: C3_OnROSE_result_SnapshotDevice, PrivCallQLen = %d\n\n",
                *length);
      continue;
    }
    const auto* id = element.Get<OfficePrivateDataElement::PrivSDConnectionIDCid>();
    if (id == nullptr) continue;
    // Writing a CallID does not put a slot in use, so the slots named so far must be passed along.
    // Otherwise each element would get the same slot and overwrite the one before.
    const DWORD iCall = FirstFreeSlot(snapshot.line, named);
    if (iCall == MAX_CALLS) return false;
    // When the id is not stored, the slot stays out of named and the next element may take it.
    if (!snapshot.line.CallID[iCall].Assign(id->CallID.data(), id->CallID.size())) {
      DebugText(
          "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_SnapshotDevice, PrivSDConnectionID of "
          "%lu octets not stored\n\n",
          static_cast<DWORD>(id->CallID.size()));
      continue;
    }
    named.set(iCall);
    if (id->Route == privdata::PrivSDConnectionID::incoming) {
      snapshot.line.dwOrigin[iCall] = tapi::LINECALLORIGIN_INBOUND;
    } else if (id->Route == privdata::PrivSDConnectionID::outgoing) {
      snapshot.line.dwOrigin[iCall] = tapi::LINECALLORIGIN_OUTBOUND;
    } else {
      // Another route leaves dwOrigin as it was, but the slot still counts as named.
      DebugText("\n\nXelt_3rd.TSP: C3_OnROSE_result_SnapshotDevice, route %lu\n\n", id->Route);
    }
  }
  return true;
}

// The free slot for a new call: the one its PrivSDConnectionID named, else the first free
// one no other call's PrivSDConnectionID named (that one holds the other call's direction).
DWORD SlotForNewCall(const Snapshot& snapshot, const ConnectionID* connection,
                     const SlotSet& namedSlots) {
  // Looks among the free slots for the call id TakeConnectionIds wrote, so that the call meets its
  // own direction.
  const DWORD named = SlotHoldingCall(snapshot.line, connection, false);
  if (named != MAX_CALLS) {
    DebugText(
        "\n\nXelt_3rd.TSP: C3_OnROSE_result_SnapshotDevice, corresponding "
        "OfficePrivateDataElement found\n\n");
    return named;
  }
  DebugText(
      "\n\nXelt_3rd.TSP: WARNING, C3_OnROSE_result_SnapshotDevice, NO corresponding "
      "OfficePrivateDataElement found\n\n");
  // If elements named slots 0 and 1, a call without an element goes to slot 2 even while 0 and 1
  // are still free.
  return FirstFreeSlot(snapshot.line, namedSlots);
}

// Fills a free slot from an item: first the state, then the appearance and the call id, then the
// events, so that the id is in place when the call information is announced.
void TakeOverCall(const Snapshot& snapshot, DWORD iCall, const SnapshotDeviceResponseInfo& item) {
  LINE_STRUCTURE& line = snapshot.line;
  if (item.localCallState != nullptr) {
    // The origin must be set before this. An alerting call becomes RINGBACK when outbound,
    // OFFERING when inbound and UNKNOWN when the direction is not known.
    if (const auto tapiState = MapSnapshotCallState(*item.localCallState, line.dwOrigin[iCall]))
      SetCallStateOfSlot(line, iCall, tapiState->state, tapiState->mode);
  }
  // An item without a state, or with one that maps to no call, leaves the slot free. It then gets
  // no call id and raises no event.
  if (!InUse(line, iCall)) return;
  AddMulapAppearance(snapshot, iCall, item.connectionIdentifier);
  C3_copy_Connection_Call(line.CallID[iCall], item.connectionIdentifier);
  CallEvent(line, iCall, tapi::LINE_CALLINFO, tapi::LINECALLINFOSTATE_CALLID);
  // The origin is announced only when it is a known direction.
  if (line.dwOrigin[iCall] == tapi::LINECALLORIGIN_INBOUND ||
      line.dwOrigin[iCall] == tapi::LINECALLORIGIN_OUTBOUND) {
    CallEvent(line, iCall, tapi::LINE_CALLINFO, tapi::LINECALLINFOSTATE_ORIGIN);
  }
}

// Names the slots first, then goes through the items. A call already in a used slot gets only
// another appearance, so several items of one call share a slot. An item of another device or a
// lack of slots ends the query early, and the calls taken over so far stay.
void InitialStatusQuery(const Snapshot& snapshot, DWORD dwSwitchID) {
  SlotSet named;
  if (!TakeConnectionIds(snapshot, named)) return NoSlotLeft(snapshot);
  if (snapshot.items != nullptr) {
    for (std::int32_t n = 0; n < snapshot.items->Count(); ++n) {
      const SnapshotDeviceResponseInfo& item = *(*snapshot.items)[n];
      if (!ItemOfStation(snapshot, item)) return;
      const DWORD known = SlotHoldingCall(snapshot.line, item.connectionIdentifier, true);
      if (known != MAX_CALLS) {
        AddMulapAppearance(snapshot, known, item.connectionIdentifier);
        continue;
      }
      const DWORD iCall = SlotForNewCall(snapshot, item.connectionIdentifier, named);
      if (iCall == MAX_CALLS) return NoSlotLeft(snapshot);
      TakeOverCall(snapshot, iCall, item);
    }
  }
  // Only in establish mode 2, and only when the line is not yet in service, so that a repeated
  // query does not report it again.
  if (LinesStayOpen() && snapshot.line.bInService == 0)
    ReportInService(snapshot.line, snapshot.station, kHandler, dwSwitchID);
  // Reached only when each item belonged to the station and no call went without a slot.
  snapshot.line.bInitialQueryDone = 1;
}

// ---- consistency query

std::int32_t CallQueueLength(const Elements* elements) {
  // Gives the first PrivCallQLen element's value. -1 means that no length was sent, which differs
  // from a sent length of 0.
  if (elements == nullptr) return -1;
  for (const OfficePrivateDataElement& element : *elements) {
    if (const auto* length = element.Get<OfficePrivateDataElement::PrivCallQLenCid>())
      return *length;
  }
  return -1;
}

// The call's record in the call data list keeps its data while the PBX still holds the call.
void KeepCallData(const LINE_STRUCTURE& line, DWORD iCall) {
  // The linkage id is the preferred key; the call id stands in when the slot has none.
  const auto key = line.CallLinkageID[iCall].empty() ? line.CallID[iCall].Octets()
                                                     : line.CallLinkageID[iCall].Octets();
  for (GLOBALCALL_CLIST_ENTRY& record : Core().globalcall_clist_all_nodes) {
    const auto id = record.CallLinkageID.Octets();
    // A record matches when its id is a prefix of the key: 7e00 matches 7e000001. The size check
    // comes first because std::equal would otherwise read past the end of a shorter key.
    if (id.empty() || id.size() > key.size() || !std::equal(id.begin(), id.end(), key.begin()))
      continue;
    // Only a record that has data is marked valid, and the search ends at the first match either
    // way.
    if (record.lpCallData != nullptr && record.dwCallDataSize != 0) record.bValidCallData = 1;
    return;
  }
}

// True for a slot in use that is not idle yet and whose state has no bit in common with
// dwSnapshotMask. States in the mask are thus exempt from the consistency query.
bool MayIdle(const LINE_STRUCTURE& line, DWORD iCall) {
  const DWORD state = line.dwCallState[iCall];
  return state != kFreeCallSlot && state != tapi::LINECALLSTATE_IDLE &&
         (state & Core().XeltCfg.dwSnapshotMask) == 0;
}

// reason becomes part of a format string, so it must not contain a percent sign.
void IdleCall(const Snapshot& snapshot, DWORD iCall, const char* reason) {
  std::string dump;
  // Taken before the state changes, so the event shows the state the call was in.
  Dump_call_slot_entry(dump, snapshot.station, iCall);
  const std::string text = FormatText(
      (std::string("Invalid Call State set to Idle (") + reason + "),%s").c_str(), dump.c_str());
  TspOutputDebugString("\n\nXelt_3rd.TSP: WARNING, C3_OnROSE_result_SnapshotDevice, " + text +
                       "\n\n");
  // The finished text goes in as an argument, because the dump in it must not be read as a format.
  PlainEvent(kWarningEvent, kConsistencyCategory, 1007, FormatText("%s", text.c_str()),
             sizeof snapshot.station, &snapshot.station);
  SetCallStateOfSlot(snapshot.line, iCall, tapi::LINECALLSTATE_IDLE, 0);
}

// The conference call and its members are dropped together, so that no member is left without its
// conference.
void ForgetConference(LINE_STRUCTURE& line) {
  line.ConfCall = kNoCall;
  line.ConfMembers.fill(kNoCall);
}

// Idles each slot that MayIdle admits. The consultation and conference references are cleared in
// any case, without a look at which slots were idled.
void IdleAllCalls(const Snapshot& snapshot, const char* reason) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (MayIdle(snapshot.line, i)) IdleCall(snapshot, i, reason);
  }
  snapshot.line.ConsultCall = kNoCall;
  ForgetConference(snapshot.line);
}

// Idles the slots no item matched. Unlike IdleAllCalls, it clears the consultation or conference
// only when an idled slot took part in it.
void IdleUnseenCalls(const Snapshot& snapshot, const SlotSet& seen) {
  LINE_STRUCTURE& line = snapshot.line;
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    if (seen[i] || !MayIdle(line, i)) continue;
    IdleCall(snapshot, i, "CallID not found");
    const auto slot = static_cast<LONG>(i);
    if (line.ConsultCall == slot) line.ConsultCall = kNoCall;
    if (line.ConfCall == slot ||
        std::find(line.ConfMembers.begin(), line.ConfMembers.end(), slot) != line.ConfMembers.end())
      ForgetConference(line);
  }
}

// Only for a state SaysCallIsGone has accepted: it is then not null and is either compound or
// simple, so two texts are enough.
const char* GoneReason(const CallState& callState) {
  return callState.choiceId == CallState::compoundCallStateCid ? "LocalConnectionState::null"
                                                               : "SimpleCallState::callNull";
}

// Without snapshot data nothing is changed, whereas an empty list idles the calls. An item of
// another device ends the query before unseen calls are idled, but what earlier items caused
// stands.
void ConsistencyQuery(const Snapshot& snapshot) {
  if (snapshot.items == nullptr) {
    DebugText("\n\nXelt_3rd.TSP: C3_OnROSE_result_SnapshotDevice, no snapshot data\n\n");
    return;
  }
  const std::int32_t queueLength = CallQueueLength(snapshot.elements);
  SlotSet seen;
  for (std::int32_t n = 0; n < snapshot.items->Count(); ++n) {
    const SnapshotDeviceResponseInfo& item = *(*snapshot.items)[n];
    if (!ItemOfStation(snapshot, item)) return;
    // The search does not stop at the first match, so two slots with the same call id are both
    // marked as seen.
    for (DWORD i = 0; i < MAX_CALLS; ++i) {
      if (!InUse(snapshot.line, i) || !SameCall(snapshot.line.CallID[i], item.connectionIdentifier))
        continue;
      KeepCallData(snapshot.line, i);
      seen.set(i);
    }
    // One such item idles the calls of the whole line, not just its own. The loop goes on, and
    // slots already idle are passed over by MayIdle.
    if (SaysCallIsGone(item.localCallState))
      IdleAllCalls(snapshot, GoneReason(*item.localCallState));
  }
  if (snapshot.items->Count() == 0) return IdleAllCalls(snapshot, "no valid SnapshotData");
  // Unseen calls are idled only when the list covers the reported queue. With 2 items, a length of
  // 2 idles them, while a length of 3 means calls are missing from the list and leaves them. A
  // length of 0 or none sent also leaves them.
  if (queueLength > 0 && queueLength <= snapshot.items->Count()) IdleUnseenCalls(snapshot, seen);
}

}  // namespace

// Holds the provider lock for the whole run, as the station's line is read and changed throughout.
// After the entry check it gathers the snapshot and lets RequestedFeature choose the query.
// dwSwitchID serves only as raw data of the in-service report.
void C3_OnROSE_result_SnapshotDevice(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked = CheckResultEntry(message, kHandler, ResultObject::kLine);
  if (!checked) return;
  const auto* result = ResultOf<SnapshotDeviceResult>(message);
  // Stays null when the result has another class or carries the other choice, a cross reference.
  // The two queries treat that differently from an empty list.
  const Items* items = nullptr;
  if (result != nullptr && result->crossRefIDorSnapshotData != nullptr &&
      result->crossRefIDorSnapshotData->choiceId == SnapshotDeviceResultChoice::snapshotDataCid) {
    items = result->crossRefIDorSnapshotData->snapshotData;
  }
  const Snapshot snapshot{
      checked->station, *Core().LineTable[checked->station], items,
      privdata::FirstVendorElements(result != nullptr ? result->extensions : nullptr)};
  if (checked->entry.RequestedFeature == kInitialStatusQuery) {
    InitialStatusQuery(snapshot, dwSwitchID);
  } else if (checked->entry.RequestedFeature == kConsistencyQuery) {
    ConsistencyQuery(snapshot);
  }
  // Both queries return here even when they end early, so the invoke id is released in each case.
  reset_invokeIDtable(checked->invokeId);
}

}  // namespace korvane::provider
