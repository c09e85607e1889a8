// TSPI_lineSetCallTreatment: music on hold or a recorded announcement played to a call with
// playMessage. The accepted treatments are the ones the address capabilities list; an
// offered call on the multi-node types is played to through its partner's switch.
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "korvane/gen/operations.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/call_treatments.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/line_requests.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/status_requests.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineSetCallTreatment";
// Treatment numbers from here up are announcements counted from 0, so 0x80000002 is announcement
// 2. The 64-bit type makes the later subtraction and comparison with the count run in 64 bits.
constexpr std::uint64_t kFirstAnnouncement = 0x80000000;
// Takes the place of a negative lookup result, since a switch number is unsigned here.
constexpr DWORD kNoPartnerSwitch = 0xFFFFFFFF;

// Where playMessage is sent: the device, the call on it and the switch that carries the request.
// It owns its copies, so it does not depend on the slot's text.
struct PlayTarget {
  std::string device;
  asn1::AsnOcts call;
  DWORD dwSwitchID = 0;
};

bool IsAnnouncement(DWORD dwTreatment) { return dwTreatment >= kFirstAnnouncement; }

// The announcements of the station, as the address capabilities count them (music on hold
// is the list's first entry).
std::uint64_t AnnouncementCount(DWORD iLine) {
  // The guard keeps a count of zero from wrapping round to a huge number.
  const std::uint64_t entries = CallTreatmentCount(LineDevice{false, iLine});
  return entries == 0 ? 0 : entries - 1;
}

// A switch outside the node table gives -1 instead of an index past its end.
std::int32_t NodeOfSwitch(DWORD dwSwitchID) {
  return dwSwitchID < kMaxNodes ? Core().XeltCfg.node_id[dwSwitchID].nVNodeID : -1;
}

// The text playMessage plays for announcement n; none when no record holds it. A record is
// the one the address capabilities list under this treatment (0x7FFFFFFF + its index, so
// index n + 1), with a number to play.
std::optional<std::string> AnnouncementText(DWORD iLine, std::uint64_t n) {
  // The source is chosen in a fixed order: index, configured range, then the announcement records.
  // For treatment 0x80000003, n is 3: by index the text is "4", and with a range starting at 500
  // it is "503".
  if (Core().XeltCfg.dwRCAByIndex != 0) return std::to_string(n + 1);
  if (TreatmentRangeGiven()) return std::to_string(TreatmentRangeLow() + n);
  // The single-node types use the first node entry; the multi-node types use the node of the
  // station's own switch.
  const std::int32_t node = NodeOfSwitch(IsMultiNodeSystem() ? Core().StationSwitchID[iLine] : 0);
  const std::uint32_t count = ConfigClient().ConfigNotificationClient.GetNumAnnoucements();
  for (std::uint32_t k = 0; k < count; ++k) {
    ANNOUNCEMENT_RECORD record{};
    if (!ConfigClient().ConfigNotificationClient.GetAnnoucement(static_cast<int>(k), &record))
      continue;
    if (record.nVNodeID != node || record.szCallNumber[0] == '\0') continue;
    // Record indexes start at 1, so index 3 belongs to treatment 0x80000002, where n is 2. Both
    // sides are widened to 64 bits so that a negative index cannot match.
    if (std::int64_t{record.iIndex} != static_cast<std::int64_t>(n) + 1) continue;
    // The length is bounded by the array, so a number that fills it without a terminating null is
    // still read correctly.
    return std::string(record.szCallNumber,
                       ::strnlen(record.szCallNumber, sizeof record.szCallNumber));
  }
  return std::nullopt;
}

asn1::AsnOcts CallOf(const OctetField<8>& callId) {
  asn1::AsnOcts call;
  call.Init(reinterpret_cast<const char*>(callId.data()), callId.size(), false);
  return call;
}

// The station, the slot's call and the station's switch; an offered call is played to from
// the caller's side.
PlayTarget DefaultTarget(const CallSlotRef& slot, bool offering) {
  const LINE_STRUCTURE& line = *slot.line;
  const DWORD k = slot.iCall;
  PlayTarget target{StationNumberOf(slot.iLine), CallOf(line.CallID[k]),
                    SwitchOfStation(slot.iLine)};
  if (offering) {
    // The first text that is not empty replaces the device, in the order trunk, TQX trunk, calling
    // number. The call and the switch stay the station's own, and with all three empty so does the
    // device.
    for (const PartyText* side : {&line.szTrunk[k], &line.szTQXTrunk[k], &line.CGPN[k]}) {
      if (side->empty()) continue;
      target.device = std::string(side->View());
      break;
    }
  }
  return target;
}

// Logs the switch number as a warning and refuses under the same number, 2004, so log and trace
// can be matched.
LONG PartnerLinkDown(DWORD dwSwitchID) {
  WriteEventLogDword(platform::EVENTLOG_WARNING_TYPE, 1, 2004, "", dwSwitchID);
  return TspiError(kFunction, 2004, tapi::LINEERR_OPERATIONFAILED);
}

LONG SwitchesDiffer(const char* text) {
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, 25, 1035, text, 0,
                nullptr);
  return TspiError(kFunction, 1035, tapi::LINEERR_OPERATIONFAILED);
}

// Any negative lookup result becomes kNoPartnerSwitch, which callers must test for before they
// treat the value as a switch.
DWORD SwitchOfNumber(std::string_view number) {
  const int s = fn_xlt_GetMorvaIDForCallNumber(number);
  return s < 0 ? kNoPartnerSwitch : static_cast<DWORD>(s);
}

// Plays to device on switch s with the partner's call, when the partner connection is on
// that switch and its link is up.
LONG PlayThroughPartner(const LINE_STRUCTURE& line, DWORD k, std::string_view device, DWORD s,
                        const char* differText, PlayTarget* target) {
  if (LONG overrun = CheckQueueForLine(kFunction, s); overrun != 0) return overrun;
  // The range test must come first, as it protects the array access; a switch out of range is
  // reported as a link that is down.
  if (s >= kMaxNodes || LinkLayer().LinkEstablished[s].load() == 0) return PartnerLinkDown(s);
  // The call id sent is the partner connection's, so that connection's device has to resolve to
  // the same switch. The target is overwritten only after this last check.
  if (SwitchOfNumber(line.szPrivPartnerConnection_DeviceID[k].View()) != s) {
    return SwitchesDiffer(differText);
  }
  *target = {std::string(device), CallOf(line.PrivPartnerConnection_CallID[k]), s};
  return 0;
}

// Tries the partner device first, then the caller's number, and otherwise keeps the default target
// already in place. Each path ends with the output-queue check of the switch it chose.
LONG SelectPartner(const CallSlotRef& slot, PlayTarget* target) {
  const LINE_STRUCTURE& line = *slot.line;
  const DWORD k = slot.iCall;
  // A partner connection counts only when both its call id and its device are known.
  const bool partnerConnection = !line.PrivPartnerConnection_CallID[k].empty() &&
                                 !line.szPrivPartnerConnection_DeviceID[k].empty();
  const std::string_view partnerDevice = line.szPrivPartnerDevice_DeviceID[k].View();
  const std::string_view caller = line.CGPN[k].View();
  if (!partnerDevice.empty() && partnerConnection) {
    const DWORD p = SwitchOfNumber(partnerDevice);
    // A partner device that belongs to no switch refuses the request. A caller's number without a
    // switch, further down, only leads back to the default target.
    if (p == kNoPartnerSwitch) {
      const std::string text =
          "in TSPI_lineSetCallTreatment for DeviceID = \"" + std::string(partnerDevice) + "\"";
      WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(), kNoPartnerSwitch);
      return TspiError(kFunction, 1006, tapi::LINEERR_OPERATIONFAILED);
    }
    return PlayThroughPartner(line, k, partnerDevice, p,
                              "dwSwitchID not matching with PrivPartnerConnection dwSwitchID",
                              target);
  }
  if (partnerDevice.empty() && !caller.empty() && partnerConnection) {
    const DWORD s = SwitchOfNumber(caller);
    if (s != kNoPartnerSwitch) {
      return PlayThroughPartner(
          line, k, caller, s,
          "callingDevice dwSwitchID not matching with PrivPartnerConnection dwSwitchID", target);
    }
  }
  return CheckQueueForLine(kFunction, target->dwSwitchID);
}

// Where the message goes and the output-queue gate of that switch.
LONG ChooseTarget(const CallSlotRef& slot, DWORD dwTreatment, bool offering, PlayTarget* target) {
  *target = DefaultTarget(slot, offering);
  // The single-node types have just switch 0, whatever the default target says.
  if (!IsMultiNodeSystem()) {
    target->dwSwitchID = 0;
    return CheckQueueForLine(kFunction, 0);
  }
  // The partner is used only for an offered call that gets music or an announcement by index. An
  // announcement given by its number goes through the station's own switch even while the call is
  // offered.
  if (!offering || (IsAnnouncement(dwTreatment) && Core().XeltCfg.dwRCAByIndex == 0)) {
    return CheckQueueForLine(kFunction, target->dwSwitchID);
  }
  return SelectPartner(slot, target);
}

// The switch check and, in establish mode 2, the link and the device in service.
LONG CheckStation(const CallSlotRef& slot) {
  if (!CheckStationSwitch(kFunction, slot.iLine)) {
    return TspiError(kFunction, 2, tapi::LINEERR_OPERATIONFAILED);
  }
  // In this mode both conditions must hold: status requests are allowed on the station's switch,
  // and the line is in service.
  if (Core().XeltCfg.dwEstablishCSTAMode == 2 &&
      (!StatusRequestsAllowed(SwitchOfStation(slot.iLine)) || !slot.line->bInService)) {
    return TspiError(kFunction, 3, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  return 0;
}

}  // namespace
}  // namespace korvane::provider

// The treatment is fully checked and its text found before the slot is changed; only then is the
// target chosen and the message sent.
extern "C" LONG TSPI_lineSetCallTreatment(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall,
                                          DWORD dwTreatment) {
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> slot = FindCall(hdCall);
  if (!slot) return TspiError(kFunction, 11, tapi::LINEERR_INVALCALLHANDLE);
  LINE_STRUCTURE& line = *slot->line;
  const bool offering = line.dwCallState[slot->iCall] == tapi::LINECALLSTATE_OFFERING;
  if (dwTreatment == tapi::LINECALLTREATMENT_SILENCE ||
      dwTreatment == tapi::LINECALLTREATMENT_RINGBACK ||
      dwTreatment == tapi::LINECALLTREATMENT_BUSY) {
    return TspiError(kFunction, 0, tapi::LINEERR_INVALPARAM);
  }
  if (LONG refused = CheckStation(*slot); refused != 0) return refused;
  std::optional<std::string> text;  // none for music on hold
  if (dwTreatment != tapi::LINECALLTREATMENT_MUSIC) {
    const std::uint64_t count = AnnouncementCount(slot->iLine);
    // The first test also protects the subtraction, which would wrap for smaller values. With
    // three announcements, 0x80000002 is accepted and 0x80000003 refused.
    if (!IsAnnouncement(dwTreatment) || dwTreatment - kFirstAnnouncement >= count) {
      return TspiError(kFunction, 1, tapi::LINEERR_INVALPARAM);
    }
    // A treatment within the count can still lack a record, because record indexes need not be
    // consecutive; it is refused in the same way.
    text = AnnouncementText(slot->iLine, dwTreatment - kFirstAnnouncement);
    if (!text) return TspiError(kFunction, 1, tapi::LINEERR_INVALPARAM);
  }
  line.dwCallTreatment[slot->iCall] = dwTreatment;
  PlayTarget target;
  if (LONG refused = ChooseTarget(*slot, dwTreatment, offering, &target); refused != 0) {
    return refused;
  }
  const LONG result =
      SendRequest(kFunction, {CSTA3V6::kPlayMessage, dwRequestID, slot->iLine}, [&] {
        // Music on hold is requested with a null text, an announcement with its number.
        return C3_Send_CSTA_Play_message(target.device.c_str(), &target.call,
                                         text ? text->c_str() : nullptr, target.dwSwitchID);
      });
  // A negative result is a TAPI error, so the change is announced only when the request was not
  // refused.
  if (result >= 0) RaiseCallInfo(line, slot->iCall, tapi::LINECALLINFOSTATE_TREATMENT);
  return result;
}
