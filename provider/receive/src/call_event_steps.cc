/*
 * Resolves a call control report to its event and line, and maintains the slot data that call
 * handlers share. A handler starts with CallEventOf and goes on only when events is set; the line
 * index and pointer are then valid too. The Change and Take steps write into the slot first, and
 * several return LINECALLINFOSTATE_ bits, which the handler can combine and pass to RaiseCallInfo
 * afterwards. Other steps compare call ids, look up conference slots and move an offered call off
 * a reservation.
 */
#include "call_event_steps.h"

#include <cstring>
#include <string>

#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/partner_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;

CallEvent CallEventOf(const codec::CSTAMsg& message, DWORD dwSwitchID,
                      CallControlEvents1::ChoiceIdEnum which) {
  const CSTAEventReportArgument* report = EventReportOf(message);
  if (report == nullptr || report->eventSpecificInfo == nullptr) return {};
  const EventSpecificInfo& info = *report->eventSpecificInfo;
  // Both choice levels are checked before the line search, so a report of another kind costs no
  // lookup and returns the empty CallEvent.
  if (info.choiceId != EventSpecificInfo::callControlEventsCid ||
      info.callControlEvents == nullptr || info.callControlEvents->choiceId != which) {
    return {};
  }
  const DWORD iLine = FindEventLine(report->crossRefIdentifier, dwSwitchID);
  if (iLine == kNoStation) return {};
  // Both pointers are borrowed: the event lives in the message and the line in LineTable, so
  // neither may be kept beyond them.
  return {info.callControlEvents, iLine, Core().LineTable[iLine].get()};
}

std::string_view LineDevice(DWORD iLine) {
  const char* number = Core().XeltCfg.szStationID[iLine];
  // The length is bounded by the field size, so a number that fills the whole field needs no
  // terminator. The view points into the configuration and copies nothing.
  return {number, ::strnlen(number, kStationIdSize)};
}

PartyText ConnectionDevice(const LINE_STRUCTURE& line, const ConnectionID* connection,
                           bool shorten) {
  PartyText device;
  C3_strcpy_Connection_Device(TextDestination(device), connection);
  if (shorten) ShortenSfrNumber(line, device);
  return device;
}

bool IsLineDevice(DWORD iLine, const ConnectionID* connection) {
  const PartyText device = ConnectionDevice(*Core().LineTable[iLine], connection);
  return !device.empty() && device.View() == LineDevice(iLine);
}

void DumpCallSlot(DWORD iLine, DWORD iCall) { TraceCallSlot(iLine, iCall); }

DWORD ChangeOrigin(LINE_STRUCTURE& line, DWORD iCall, DWORD origin) {
  // An unchanged value gives 0, which adds nothing to combined bits, and RaiseCallInfo raises
  // nothing for 0.
  if (line.dwOrigin[iCall] == origin) return 0;
  line.dwOrigin[iCall] = origin;
  return tapi::LINECALLINFOSTATE_ORIGIN;
}

DWORD ChangeReason(LINE_STRUCTURE& line, DWORD iCall, DWORD reason) {
  if (line.dwReason[iCall] == reason) return 0;
  line.dwReason[iCall] = reason;
  return tapi::LINECALLINFOSTATE_REASON;
}

void RaiseIfNumber(LINE_STRUCTURE& line, DWORD iCall, const PartyText& number, DWORD infoState) {
  if (!number.empty()) RaiseCallInfo(line, iCall, infoState);
}

void TakePartnerData(LINE_STRUCTURE& line, DWORD iCall, const CSTACommonArguments* extensions) {
  // Without private data the slot keeps the partner values of earlier events.
  if (extensions == nullptr) return;
  C3_copy_PrivPartnerConnection_callID(line.PrivPartnerConnection_CallID[iCall], extensions);
  C3_copy_PrivPartnerConnection_deviceID(
      TextDestination(line.szPrivPartnerConnection_DeviceID[iCall]), extensions);
  C3_copy_PrivPartnerDevice_deviceID(TextDestination(line.szPrivPartnerDevice_DeviceID[iCall]),
                                     extensions);
}

DWORD TakePartnerTrunk(LINE_STRUCTURE& line, DWORD iCall, const CSTACommonArguments* extensions) {
  if (extensions == nullptr ||
      C3_compare_PrivPartnerTrunkInterface_trunkID(line.szTrunk[iCall].c_str(), extensions)) {
    return 0;
  }
  // The copy starts from the stored trunk, so if nothing is written into it the comparison below
  // finds no change. A trunk that turns empty is still stored, but returns 0.
  PartyText trunk = line.szTrunk[iCall];
  C3_copy_PrivPartnerTrunkInterface_trunkID(TextDestination(trunk), extensions);
  if (trunk == line.szTrunk[iCall]) return 0;
  line.szTrunk[iCall] = trunk;
  return trunk.empty() ? 0 : tapi::LINECALLINFOSTATE_TRUNK;
}

void AssignParty(PartyText& field, std::string_view text) {
  // The longest text accepted has kNumberSize - 1 characters. A longer one leaves the old value in
  // place, because a cut number would name another party.
  if (text.size() < kNumberSize) field.Assign(text);
}

DWORD NewOfferedCallSlot(LINE_STRUCTURE& line, DWORD iCall) {
  if (line.htCall[iCall] == nullptr) return iCall;
  for (DWORD k = 0; k < MAX_CALLS; ++k) {
    // A slot qualifies only if it is free, has no handle and is not the conference's. With a
    // reservation in slot 0, a live call in slot 1 and slot 2 empty, the call goes to slot 2.
    if (line.dwCallState[k] != kFreeCallSlot || line.htCall[k] != nullptr ||
        static_cast<LONG>(k) == line.ConfCall) {
      continue;
    }
    const OctetField<8> callId = line.CallID[iCall];
    // The order matters: the target is cleared of its former call first, then takes the id and
    // appearance list, and only then is the reservation reset, which would wipe them.
    ResetCallSlot(line, k);
    line.CallID[k] = callId;
    line.aszMULAPconnectionList[k] = line.aszMULAPconnectionList[iCall];
    // The reservation waits for its own call.
    ResetCallSlot(line, iCall, /*keepReservation=*/true);
    return k;
  }
  return MAX_CALLS;
}

}  // namespace korvane::provider

namespace korvane::provider {

namespace {
constexpr std::uint32_t kKeepStoredCallerFlag = 0x8;
}  // namespace

bool KeepsStoredCaller(DWORD iLine) {
  // Only this bit counts: flags 0x9 give 0x8 and true, flags 0x7 give 0 and false.
  return (CXeltReg::GetInstance()->GetStationFlag(static_cast<int>(iLine)) &
          kKeepStoredCallerFlag) != 0;
}

}  // namespace korvane::provider

namespace korvane::provider {

bool IsConferenceCallOf(const LINE_STRUCTURE& line, const ConnectionID* connection) {
  const DWORD conf = SlotOf(line.ConfCall);
  return conf < MAX_CALLS && HoldsCall(line.CallID[conf], connection);
}

bool HoldsCall(const OctetField<8>& callId, const ConnectionID* connection) {
  const asn1::AsnOcts* id = ConnectionCallID(connection);
  // Two empty ids would compare equal over zero octets, hence the empty test. Comparing the
  // lengths first keeps memcmp within both ids.
  return id != nullptr && !callId.empty() && callId.size() == id->Length() &&
         std::memcmp(callId.data(), id->Octets(), callId.size()) == 0;
}

bool IsConferenceMember(const LINE_STRUCTURE& line, DWORD iCall) {
  for (const LONG member : line.ConfMembers) {
    // The first kNoCall ends the list, so members must be stored without gaps: in {2, 5, kNoCall,
    // 7} slot 5 is a member and slot 7 is not.
    if (member == kNoCall) return false;
    if (static_cast<DWORD>(member) == iCall) return true;
  }
  return false;
}

DWORD SlotOf(LONG entry) {
  // Valid entries run from 0 to MAX_CALLS - 1; everything else, negative markers included, becomes
  // MAX_CALLS, so callers need a single test.
  return entry >= 0 && static_cast<DWORD>(entry) < MAX_CALLS ? static_cast<DWORD>(entry)
                                                             : MAX_CALLS;
}

void UpdateLinkageOf(LINE_STRUCTURE& line, DWORD k, const CallLinkageData* data,
                     LinkageReport report) {
  // Lets callers pass the result of a slot search without testing it.
  if (k >= MAX_CALLS) return;
  if (report == LinkageReport::kMultiNode) {
    RaiseCallInfo(line, k, UpdateCallLinkage(line, k, data));
    return;
  }
  const asn1::AsnOcts* linkage = GloballyUniqueCallLinkageID(data);
  // Copied before UpdateCallLinkage can overwrite it. That call's own result depends on the node
  // type, so this branch ignores it and compares the ids itself.
  const OctetField<16> before = line.CallLinkageID[k];
  const bool same = linkage != nullptr && before.size() == linkage->Length() &&
                    std::memcmp(before.data(), linkage->Octets(), before.size()) == 0;
  UpdateCallLinkage(line, k, data);
  if (!same && !line.CallLinkageID[k].empty())
    RaiseCallInfo(line, k, tapi::LINECALLINFOSTATE_RELATEDCALLID);
}

}  // namespace korvane::provider
