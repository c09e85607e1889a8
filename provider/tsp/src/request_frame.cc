/*
 * Provides the steps that requests share before and after they are sent. PassRequestGate checks
 * switch, queue and link for a station; PassPartnerGate does so for an existing call and also
 * decides which switch, device and call id to address. For a new call, FirstFreeCallSlot picks a
 * slot, ReserveCallSlot marks it with the request id, and KeepReservationsIfSent gives it back
 * when the request did not go out. RecordSentRequest then ties the invoke id to TAPI's request id.
 * The state behind all this is in Core()'s tables and the link layer's flags.
 */
#include "korvane/provider_tsp/request_frame.h"

#include <cstring>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/line_requests.h"
#include "korvane/provider_tsp/tspi_entry.h"

namespace korvane::provider {
namespace {

constexpr DWORD kModeLineDevState = 2;
constexpr std::uint16_t kResourceCategory = 28;
constexpr std::uint16_t kSwitchCategory = 6;
constexpr std::uint16_t kLinkCategory = 1;

asn1::AsnOcts OctetsOf(const auto& field) { return asn1::AsnOcts(field.data(), field.size()); }

bool IsMultiNode() { return Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5; }

tapi::LONG CheckSwitch(std::string_view function, DWORD iLine, DWORD* dwSwitchID) {
  if (!CheckStationSwitch(function, iLine)) return tapi::LINEERR_OPERATIONFAILED;
  *dwSwitchID = SwitchOfStation(iLine);
  return 0;
}

// Establish mode 2 leaves lines open without their link: a request waits for both.
tapi::LONG CheckLinkAndDevice(std::string_view function, DWORD iLine, DWORD dwSwitchID) {
  if (Core().XeltCfg.dwEstablishCSTAMode != kModeLineDevState) return 0;
  const LINE_STRUCTURE* line = Core().LineTable[iLine].get();
  // A line entry that does not exist counts as out of service.
  if (LinkLayer().LinkEstablished[dwSwitchID] != 0 && line != nullptr && line->bInService != 0)
    return 0;
  if (DebugOutputOn()) {
    TspOutputDebugString("Xelt_3rd: ERROR, " + std::string(function) +
                         ", ESTABLISHCSTAMODE_LINE_LINEDEVSTATE, LINEERR_RESOURCEUNAVAIL due to "
                         "CSTA Link not established or device not in service\n");
  }
  return tapi::LINEERR_RESOURCEUNAVAIL;
}

// The partner's switch by its device number; a value that names no existing switch counts
// as none, so no table is indexed with it.
tapi::LONG PartnerSwitch(std::string_view function, const std::string& partner, DWORD* dwSwitchID) {
  const int found = fn_xlt_GetMorvaIDForCallNumber(partner);
  // Both upper bounds are needed: dwNumNodes is the configured number, kMaxNodes the fixed limit.
  // The sign is tested before the casts, which would turn -1 into a huge index.
  if (found >= 0 && static_cast<DWORD>(found) < Core().XeltCfg.dwNumNodes &&
      static_cast<DWORD>(found) < kMaxNodes) {
    *dwSwitchID = static_cast<DWORD>(found);
    return 0;
  }
  const std::string name(function);
  DebugText("\n\nXelt_3rd: ERROR, %s, dwPartnerSwitchID not found, DeviceID = \"%s\"\n\n",
            name.c_str(), partner.c_str());
  const std::string text = FormatText("in %s for DeviceID = \"%s\"", name.c_str(), partner.c_str());
  WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, kSwitchCategory, 1006, text.c_str(), kNoSwitch);
  return tapi::LINEERR_OPERATIONFAILED;
}

// The link of the partner's switch is required in every establish mode, unlike the station's own.
// The optional step only adds a debug line and does not alter the result.
tapi::LONG CheckPartnerLink(std::string_view function, DWORD dwSwitchID,
                            std::optional<int> partnerLinkStep) {
  if (LinkLayer().LinkEstablished[dwSwitchID] != 0) return 0;
  const std::string name(function);
  DebugText(
      "\n\nXelt_3rd.TSP: %s, CSTA-Link could not be established, dwPartnerSwitchID: %08lxH "
      "(%ld) \n\n",
      name.c_str(), dwSwitchID, static_cast<int>(dwSwitchID));
  WriteEventLogDword(platform::EVENTLOG_WARNING_TYPE, kLinkCategory, 2004, "", dwSwitchID);
  if (partnerLinkStep && DebugOutputOn()) {
    TspOutputDebugString("Xelt_3rd: ERROR, " + name + ", " + std::to_string(*partnerLinkStep) +
                         "\n");
  }
  return tapi::LINEERR_OPERATIONFAILED;
}

// Call id and device id are of use only as a pair, so with either one missing the call is treated
// as having no partner.
bool HasPartner(const CallSlotRef& slot) {
  return slot.line->PrivPartnerConnection_CallID[slot.iCall].size() != 0 &&
         !slot.line->szPrivPartnerConnection_DeviceID[slot.iCall].empty();
}

}  // namespace

// An index outside the table gives an empty string. The length is bounded because a number that
// fills its whole field has no terminating zero.
std::string StationNumberOf(DWORD iLine) {
  if (iLine >= kMaxStations) return {};
  const char* number = Core().XeltCfg.szStationID[iLine];
  return std::string(number, ::strnlen(number, kStationIdSize));
}

SlotConnection::SlotConnection(const CallSlotRef& slot)
    : device(StationNumberOf(slot.iLine)), call(OctetsOf(slot.line->CallID[slot.iCall])) {}

// Writes the slot's dump ahead of the refusal, and builds it only when debug output is on.
tapi::LONG RefuseCallState(std::string_view function, int step, const CallSlotRef& slot,
                           tapi::LONG code) {
  if (DebugOutputOn()) {
    std::string dump;
    Dump_call_slot_entry(dump, slot.iLine, slot.iCall);
    TspOutputDebugString(dump);
  }
  return TspiError(function, step, code);
}

// The call at iCall itself is left out, so a caller can ask about the line's other calls.
bool OtherCallInStates(const LINE_STRUCTURE& line, DWORD iCall, DWORD states) {
  for (DWORD k = 0; k < MAX_CALLS; ++k) {
    if (k != iCall && IsCallInStates(line.dwCallState[k], states)) return true;
  }
  return false;
}

// A reservation leaves the state at free and is visible only through the TAPI handle. Code that
// looks for a free slot by state alone would hand out the same slot twice.
bool IsReservedSlot(const LINE_STRUCTURE& line, DWORD iCall) {
  return line.dwCallState[iCall] == kFreeCallSlot && line.htCall[iCall] != nullptr;
}

// MAX_CALLS means none was found, and also results when from is already MAX_CALLS.
DWORD NextUnreservedSlot(const LINE_STRUCTURE& line, DWORD from) {
  for (DWORD iCall = from; iCall < MAX_CALLS; ++iCall) {
    if (line.dwCallState[iCall] == kFreeCallSlot && line.htCall[iCall] == nullptr) return iCall;
  }
  return MAX_CALLS;
}

DWORD FirstFreeCallSlot(const LINE_STRUCTURE& line) {
  // The node's first event of a new call meets the lowest reservation, so reservations must
  // lie in the order their requests went out: a new one goes above every pending one.
  DWORD above = 0;
  // Ends one past the highest reservation: with slots 0 and 2 reserved it is 3, so slot 1 is
  // passed over even if it is free.
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) {
    if (IsReservedSlot(line, iCall)) above = iCall + 1;
  }
  const DWORD slot = NextUnreservedSlot(line, above);
  // When nothing is free above the reservations, any free slot is better than a refusal, so the
  // search starts again at 0. In the example above slot 1 is then taken.
  return slot != MAX_CALLS ? slot : NextUnreservedSlot(line, 0);
}

tapi::LONG RefuseNoFreeCallSlot(std::string_view function, DWORD iLine) {
  const std::string name(function);
  const std::string number = StationNumberOf(iLine);
  DebugText(
      "\n\nXelt_3rd.TSP: ERROR, %s, MAX_CALLS exceeded for DeviceID = \"%s\", dwDevice = "
      "%08lxH (%ld) \n\n",
      name.c_str(), number.c_str(), Core().LineDeviceID[iLine],
      static_cast<int>(Core().LineDeviceID[iLine]));
  const std::string text = FormatText("in %s for DeviceID = \"%s\"", name.c_str(), number.c_str());
  // The states of all the line's calls go along as raw data, to show what filled the slots.
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, kResourceCategory, 1041,
                text.c_str(), sizeof(DWORD) * MAX_CALLS,
                Core().LineTable[iLine]->dwCallState.data());
  return TspiError(function, 5, tapi::LINEERR_RESOURCEUNAVAIL);
}

// Leaves dwCallState at free; a non-null htCall is what makes the slot reserved. The request id
// kept beside it is the key by which a failed request's reservations are released.
void ReserveCallSlot(LINE_STRUCTURE& line, DWORD iCall, tapi::HTAPICALL htCall, DWORD dwOrigin,
                     tapi::LPHDRVCALL lphdCall, tapi::DRV_REQUESTID dwRequestID) {
  line.htCall[iCall] = htCall;
  line.dwReservationRequestID[iCall] = dwRequestID;
  line.dwOrigin[iCall] = dwOrigin;
  line.dwNewCallTickCount[iCall] = platform::TickCount();
  // The caller may pass null when TAPI expects no call handle back.
  if (lphdCall != nullptr) *lphdCall = HdCallOf(line, iCall);
}

tapi::LONG KeepReservationsIfSent(LINE_STRUCTURE& line, tapi::DRV_REQUESTID dwRequestID,
                                  tapi::LONG result) {
  // Only the request's own id means that it was accepted. In phase 2 that is not enough, since
  // CompletePhaseTwoRequest returns the id while completing with an error, so the slot is released
  // there too.
  if (result != static_cast<tapi::LONG>(dwRequestID) || !PhaseThreeCsta())
    ReleaseReservationsOf(line, dwRequestID);
  return result;
}

// Checks the switch first, because the queue and the link are looked up by its number. The
// caller's dwSwitchID is written only when every check has passed.
tapi::LONG PassRequestGate(std::string_view function, DWORD iLine, DWORD* dwSwitchID) {
  DWORD s = 0;
  if (tapi::LONG refused = CheckSwitch(function, iLine, &s); refused != 0) return refused;
  if (tapi::LONG overrun = CheckQueueForLine(function, s); overrun != 0) return overrun;
  if (tapi::LONG down = CheckLinkAndDevice(function, iLine, s); down != 0) return down;
  *dwSwitchID = s;
  return 0;
}

tapi::LONG PassPartnerGate(std::string_view function, const CallSlotRef& slot,
                           RequestTarget* target, std::optional<int> partnerLinkStep) {
  // In a single-node system the station's own device and call id are used, whether or not a
  // partner is stored.
  if (!IsMultiNode()) {
    target->device = StationNumberOf(slot.iLine);
    target->call = OctetsOf(slot.line->CallID[slot.iCall]);
    return PassRequestGate(function, slot.iLine, &target->dwSwitchID);
  }
  DWORD s = 0;
  if (tapi::LONG refused = CheckSwitch(function, slot.iLine, &s); refused != 0) return refused;
  // The station's own link and device are checked even when the request will go to the partner's
  // switch.
  if (tapi::LONG down = CheckLinkAndDevice(function, slot.iLine, s); down != 0) return down;
  if (!HasPartner(slot)) {
    if (tapi::LONG overrun = CheckQueueForLine(function, s); overrun != 0) return overrun;
    target->dwSwitchID = s;
    target->device = StationNumberOf(slot.iLine);
    target->call = OctetsOf(slot.line->CallID[slot.iCall]);
    return 0;
  }
  const std::string partner(slot.line->szPrivPartnerConnection_DeviceID[slot.iCall].View());
  DWORD partnerSwitch = 0;
  if (tapi::LONG refused = PartnerSwitch(function, partner, &partnerSwitch); refused != 0) {
    return refused;
  }
  // The queue checked is that of the switch the request will go to, so it can be chosen only after
  // the partner is resolved.
  if (tapi::LONG overrun = CheckQueueForLine(function, partnerSwitch); overrun != 0) {
    return overrun;
  }
  if (tapi::LONG down = CheckPartnerLink(function, partnerSwitch, partnerLinkStep); down != 0) {
    return down;
  }
  target->dwSwitchID = partnerSwitch;
  target->device = partner;
  // Switch, device and call id must all come from the partner's side, as the station's call id
  // belongs to another switch.
  target->call = OctetsOf(slot.line->PrivPartnerConnection_CallID[slot.iCall]);
  return 0;
}

bool PhaseThreeCsta() { return Core().bPhase3Csta; }

// Phase 2 cannot carry the request. A synchronous one gets the error as its return value; an
// asynchronous one returns its id and gets the error through the completion procedure.
tapi::LONG CompletePhaseTwoRequest(const RequestRecord& record) {
  const tapi::LONG unavailable = record.dwFlag == kPhoneRequest ? tapi::PHONEERR_OPERATIONUNAVAIL
                                                                : tapi::LINEERR_OPERATIONUNAVAIL;
  if (record.synchronous) return unavailable;
  if (Core().lpfnCompletionProc != nullptr)
    Core().lpfnCompletionProc(record.dwRequestID, unavailable);
  return static_cast<tapi::LONG>(record.dwRequestID);
}

tapi::LONG RecordSentRequest(std::string_view function, const RequestRecord& record,
                             DWORD invokeId) {
  // Invoke id 0 means nothing was sent, so no table entry is made that would wait for an answer.
  if (invokeId == 0) {
    return TspiError(function, 900,
                     record.dwFlag == kPhoneRequest ? tapi::PHONEERR_OPERATIONFAILED
                                                    : tapi::LINEERR_OPERATIONFAILED);
  }
  fill_invokeIDtable(invokeId, record.operation, record.dwRequestID, record.dwLinePhone,
                     record.RequestedFeature, record.dwFlag);
  // A synchronous request returns 0, since TAPI has no id to wait for.
  return record.synchronous ? 0 : static_cast<tapi::LONG>(record.dwRequestID);
}

}  // namespace korvane::provider
