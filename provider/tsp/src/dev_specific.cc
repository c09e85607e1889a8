// TSPI_lineDevSpecific, TSPI_lineDevSpecificFeature and TSPI_phoneDevSpecific. A station
// line with the extension version selected offers the three request structures and the
// button feature itself; an extended-services device hands its requests to the extension
// library, which completes them, apart from the version feature the provider answers.
#include "korvane/provider_tsp/dev_specific.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "korvane/gen/operations.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/requested_features.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/extension_versions.h"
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

constexpr std::string_view kLineDevSpecific = "TSPI_lineDevSpecific";
constexpr std::string_view kLineFeature = "TSPI_lineDevSpecificFeature";
constexpr std::string_view kPhoneDevSpecific = "TSPI_phoneDevSpecific";

// Ends a request that was carried out on the spot. The callback runs before the entry point has
// returned the request id, so the caller can see the completion first. Without a registered
// callback the result is dropped.
void Complete(DWORD dwRequestID, LONG result) {
  if (Core().lpfnCompletionProc != nullptr) Core().lpfnCompletionProc(dwRequestID, result);
}

// A negative answer of the library: warning 2001, and the answer passed on.
LONG LibraryRefused(std::string_view function, const char* text, LONG result) {
  WriteEventLogDword(platform::EVENTLOG_WARNING_TYPE, 3, 2001, text, static_cast<DWORD>(result));
  return TspiError(function, 2001, result);
}

// The open line and the switch check, as the version selection does them.
LONG FindDevSpecificLine(std::string_view function, tapi::HDRVLINE hdLine, LineDevice* device) {
  // Writes the device only on success, which is the 0 return; callers pass a nonzero result
  // straight on as their own answer.
  const std::optional<LineDevice> found = OpenLineOf(hdLine);
  // While extended services are switched off, an extended line counts as an unknown handle even if
  // its record is found.
  if (!found || (found->extended && !Core().bExtendedServices)) {
    return TspiError(function, 2, tapi::LINEERR_INVALLINEHANDLE);
  }
  // For an extended device the index is itself a node number, compared with the configured count
  // only in a multi-node system. A station's index is a slot, so its switch has to be checked
  // instead.
  const bool switchKnown = found->extended
                               ? !IsMultiNodeSystem() || found->index < Core().XeltCfg.dwNumNodes
                               : CheckStationSwitch(function, found->index);
  if (!switchKnown) {
    if (found->extended) {
      const std::string text = "in " + std::string(function) +
                               " for Extended Services Line = " + std::to_string(found->index);
      WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(), found->index);
    }
    return TspiError(function, 3, tapi::LINEERR_OPERATIONFAILED);
  }
  *device = *found;
  return 0;
}

LONG StationVersionUnavailable(std::string_view function, DWORD iLine) {
  // The format's %s needs a terminated string, which a string_view does not promise, hence the
  // copy.
  const std::string name(function);
  DebugText("\n\nXelt_3rd: ERROR, %s, dwExtVersion = %08lxH\n\n", name.c_str(),
            Core().LineTable[iLine]->dwExtVersion);
  return TspiError(function, 4, tapi::LINEERR_OPERATIONUNAVAIL);
}

// One buttonPress for each id, all recorded for the one request; the last answered result
// completes it. Should a unit not encode, the ones already recorded are given up again and
// the request is refused, so no completion follows a refusal.
LONG PressButtons(std::string_view function, DWORD dwRequestID, DWORD iLine,
                  const std::vector<std::uint8_t>& buttons, DWORD feature) {
  const DWORD dwSwitchID = SwitchOfStation(iLine);
  const std::string device = StationNumberOf(iLine);
  // Held over the whole loop, so that code taking the same section sees the presses either all
  // recorded or all given up, not a half-filled state.
  std::lock_guard nested(Core().CRITICALSECTIONFORALLTSPIAPI);
  std::vector<DWORD> sent;
  for (std::uint8_t id : buttons) {
    const CstaIdentifier button(&id, 1);
    const DWORD invokeId = C3_Send_CSTA_Button_press(device.c_str(), &button, dwSwitchID);
    if (invokeId == 0) {
      for (DWORD earlier : sent) reset_invokeIDtable(earlier);
      return TspiError(function, 900, tapi::LINEERR_OPERATIONFAILED);
    }
    // The feature stored here is what tells a dialled digit string from a single button press, as
    // both callers share this function and the same CSTA operation.
    fill_invokeIDtable(invokeId, CSTA3V6::kButtonPress, dwRequestID, iLine, feature, kLineRequest);
    sent.push_back(invokeId);
  }
  // The positive request id tells TAPI that the request is pending. With an empty button list it
  // would be returned with nothing recorded, so callers must pass at least one id.
  return static_cast<LONG>(dwRequestID);
}

// The length stops at the first zero or at size, so a field filled to its end without a terminator
// is still read correctly. The view points into the caller's buffer and must not outlive it.
std::string_view BoundedText(const std::uint8_t* text, std::size_t size) {
  const auto* chars = reinterpret_cast<const char*>(text);
  return {chars, ::strnlen(chars, size)};
}

// Turns the key text after the 4-byte type into button ids and sends them as one request. All
// checks come before the first press, so a refused request has pressed nothing.
LONG DialDigits(DWORD dwRequestID, DWORD iLine, tapi::HDRVCALL hdCall, const std::uint8_t* params,
                DWORD dwSize) {
  if (LONG overrun = CheckQueueForLine(kLineDevSpecific, SwitchOfStation(iLine)); overrun != 0) {
    return overrun;
  }
  if (dwSize < kDialDigitsMinimumSize)
    return TspiError(kLineDevSpecific, 5, tapi::LINEERR_OPERATIONFAILED);
  // Digits are pressed on the station's device and not on a particular call, so a call handle is
  // refused.
  if (hdCall != nullptr) return TspiError(kLineDevSpecific, 6, tapi::LINEERR_INVALCALLHANDLE);
  std::vector<std::uint8_t> buttons;
  // StationDevSpecific has already refused sizes below 4, so dwSize - 4 cannot wrap around.
  for (char key : BoundedText(params + 4, dwSize - 4)) {
    // Characters without a keypad button are left out: "1-0#" becomes the ids 1, 10 and 12.
    if (const DWORD id = KeypadButtonOf(key); id != 0)
      buttons.push_back(static_cast<std::uint8_t>(id));
  }
  // Without a key nothing would be sent and nothing would ever complete the request.
  if (buttons.empty()) return TspiError(kLineDevSpecific, 7, tapi::LINEERR_INVALPARAM);
  return PressButtons(kLineDevSpecific, dwRequestID, iLine, buttons, kDialDigitsFeature);
}

LONG SetAcdAutoFlag(DWORD dwRequestID, DWORD iLine, tapi::HDRVCALL hdCall,
                    const std::uint8_t* params, DWORD dwSize) {
  if (dwSize < kAcdAutoFlagMinimumSize)
    return TspiError(kLineDevSpecific, 8, tapi::LINEERR_OPERATIONFAILED);
  if (hdCall != nullptr) return TspiError(kLineDevSpecific, 9, tapi::LINEERR_INVALCALLHANDLE);
  // Only a station with no neutral-line flag set at all may change this setting; one that is free
  // or assigned is refused.
  if (Core().NeutralLineFlags[iLine] != 0)
    return TspiError(kLineDevSpecific, 10, tapi::LINEERR_OPERATIONUNAVAIL);
  DWORD flag = 0;
  // Copied byte by byte because the caller's buffer need not be aligned for a DWORD. Any nonzero
  // value then switches the flag on.
  std::memcpy(&flag, params + 4, sizeof flag);
  ConfigClient().ConfigNotificationClient.SetACDautoFlag(static_cast<int>(iLine), flag != 0);
  Complete(dwRequestID, 0);
  return static_cast<LONG>(dwRequestID);
}

// Stores a number with one call of the line, purely in the provider's memory. Nothing is sent over
// the link, so the request is completed here.
LONG SetFirstDestination(DWORD dwRequestID, DWORD iLine, tapi::HDRVCALL hdCall,
                         const std::uint8_t* params, DWORD dwSize) {
  if (dwSize < kFirstDestinationMinimumSize)
    return TspiError(kLineDevSpecific, 11, tapi::LINEERR_OPERATIONFAILED);
  if (!IsMultiNodeSystem()) return TspiError(kLineDevSpecific, 12, tapi::LINEERR_OPERATIONUNAVAIL);
  LINE_STRUCTURE& line = *Core().LineTable[iLine];
  const DWORD k = CallSlotOf(line, hdCall);
  // The null handle has its own test, so the outcome does not depend on which slot the search
  // gives for it. A slot of MAX_CALLS or more means that the call is not on this line, and it must
  // not reach the array below.
  if (hdCall == nullptr || k >= MAX_CALLS) {
    return TspiError(kLineDevSpecific, 13, tapi::LINEERR_INVALCALLHANDLE);
  }
  // szCallNumber within its 80 characters; the slot keeps at most 79 and the terminator.
  line.szFirstDestinationCallNumber[k].Assign(BoundedText(params + 4, kNumberSize));
  Complete(dwRequestID, 0);
  return static_cast<LONG>(dwRequestID);
}

// Picks the handler from the DWORD at the start of the block. The version selected on the line is
// checked before the block is read, so without it every structure type gets the same refusal.
LONG StationDevSpecific(DWORD dwRequestID, DWORD iLine, tapi::HDRVCALL hdCall,
                        const std::uint8_t* params, DWORD dwSize) {
  if (Core().LineTable[iLine]->dwExtVersion != kStationLineExtVersion) {
    return StationVersionUnavailable(kLineDevSpecific, iLine);
  }
  // The type takes the first four bytes; a shorter block cannot be read at all. Each handler then
  // checks the full size of its own structure.
  if (dwSize < 4) return TspiError(kLineDevSpecific, 14, tapi::LINEERR_OPERATIONFAILED);
  DWORD type = 0;
  std::memcpy(&type, params, sizeof type);
  switch (type) {
    // Both type values lead to the same handler, which does not look at the type again.
    case KORVANELINE_DIAL_DIGITS:
    case KORVANELINE_DIAL_DIGITS_ALT:
      return DialDigits(dwRequestID, iLine, hdCall, params, dwSize);
    case DEVSPECIFIC_STRUCT_ACDAUTOFLAG:
      return SetAcdAutoFlag(dwRequestID, iLine, hdCall, params, dwSize);
    case DEVSPECIFIC_STRUCT_FIRSTDESTINATION:
      return SetFirstDestination(dwRequestID, iLine, hdCall, params, dwSize);
    default:
      DebugText("\n\nXelt_3rd: ERROR, TSPI_lineDevSpecific, dwStructType %08lxH undefined\n\n",
                type);
      return TspiError(kLineDevSpecific, 15, tapi::LINEERR_OPERATIONFAILED);
  }
}

// Answers from the stamp held for the node's link, without calling the extension library. The
// caller's buffer is filled before the request is completed, because the application may read it
// as soon as the completion arrives.
LONG VersionFeature(DWORD dwRequestID, DWORD s, void* lpParams, DWORD dwSize) {
  // The size must match exactly; a larger buffer is refused as well as a smaller one.
  if (lpParams == nullptr || dwSize != kVersionFeatureSize) {
    return TspiError(kLineFeature, 5, tapi::LINEERR_OPERATIONFAILED);
  }
  if (!Core().ExtLineTable[s]) return TspiError(kLineFeature, 6, tapi::LINEERR_OPERATIONUNAVAIL);
  // The stamp is read only while the link to this node is up; otherwise the request is refused
  // instead of answered with whatever text is there.
  if (LinkLayer().LinkEstablished[s].load() == 0)
    return TspiError(kLineFeature, 7, tapi::LINEERR_RESOURCEUNAVAIL);
  const std::string& stamp = LinkLayer().ASN1Connector[s].m_strApsStamp;
  // One byte is kept back for the terminator, so a stamp of kVersionFeatureSize characters or more
  // loses its end and the result is still a terminated string.
  const std::size_t count = std::min<std::size_t>(stamp.size(), kVersionFeatureSize - 1);
  auto* out = static_cast<char*>(lpParams);
  std::memcpy(out, stamp.data(), count);
  out[count] = '\0';
  Complete(dwRequestID, 0);
  return static_cast<LONG>(dwRequestID);
}

// Presses a single button. The feature number is judged before the queue and the parameters, so an
// unknown feature gets LINEERR_INVALFEATURE whatever else is wrong with the request.
LONG StationFeature(DWORD dwRequestID, DWORD iLine, DWORD dwFeature, void* lpParams, DWORD dwSize) {
  if (Core().LineTable[iLine]->dwExtVersion != kStationLineExtVersion) {
    return StationVersionUnavailable(kLineFeature, iLine);
  }
  if (dwFeature != kPressButtonFeature)
    return TspiError(kLineFeature, 8, tapi::LINEERR_INVALFEATURE);
  if (LONG overrun = CheckQueueForLine(kLineFeature, SwitchOfStation(iLine)); overrun != 0) {
    return overrun;
  }
  // The parameter block is exactly one DWORD with the button id, read by copy because it may be
  // unaligned.
  if (lpParams == nullptr || dwSize != 4)
    return TspiError(kLineFeature, 9, tapi::LINEERR_OPERATIONFAILED);
  DWORD id = 0;
  std::memcpy(&id, lpParams, sizeof id);
  // Only the low byte of the id is sent: 0x0000000C presses button 12. The one-element list makes
  // PressButtons record a single entry, whose answer completes the request.
  return PressButtons(kLineFeature, dwRequestID, iLine, {static_cast<std::uint8_t>(id & 0xFF)},
                      kButtonPressFeature);
}

}  // namespace

// Digits 1 to 9 keep their value, while '0' becomes 10 because the result 0 is reserved for
// characters without a button.
DWORD KeypadButtonOf(char key) {
  if (key >= '1' && key <= '9') return static_cast<DWORD>(key - '0');
  switch (key) {
    case '0':
      return 10;
    case '*':
      return 11;
    case '#':
      return 12;
    default:
      return 0;
  }
}

}  // namespace korvane::provider

extern "C" LONG TSPI_lineDevSpecific(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVLINE hdLine, DWORD,
                                     tapi::HDRVCALL hdCall, tapi::LPVOID lpParams, DWORD dwSize) {
  TspiEntry entry(kLineDevSpecific);
  // This request always carries a block, so a missing pointer and a zero size are both refused
  // before the line is looked up.
  if (lpParams == nullptr || dwSize == 0) {
    return TspiError(kLineDevSpecific, 1, tapi::LINEERR_OPERATIONFAILED);
  }
  LineDevice device;
  if (LONG refused = FindDevSpecificLine(kLineDevSpecific, hdLine, &device); refused != 0) {
    return refused;
  }
  if (!device.extended) {
    return StationDevSpecific(dwRequestID, device.index, hdCall,
                              static_cast<const std::uint8_t*>(lpParams), dwSize);
  }
  // The record can be used without a further test because FindDevSpecificLine returned this device
  // as open. The application must have selected the extended-services version on it.
  if (Core().ExtLineTable[device.index]->dwExtVersion != ExtendedServicesExtVersion()) {
    return TspiError(kLineDevSpecific, 4, tapi::LINEERR_OPERATIONUNAVAIL);
  }
  const LONG result = fn_xlt_lineDevSpecific(device.index, dwRequestID, lpParams, dwSize);
  // Only a negative answer is a refusal. Zero or a positive answer means that the library took the
  // request, and the request id is returned for it.
  if (result < 0) {
    return LibraryRefused(kLineDevSpecific, "TSPI_lineDevSpecific / fn_xlt_lineDevSpecific FAILED",
                          result);
  }
  return static_cast<LONG>(dwRequestID);
}

extern "C" LONG TSPI_lineDevSpecificFeature(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVLINE hdLine,
                                            DWORD dwFeature, tapi::LPVOID lpParams, DWORD dwSize) {
  TspiEntry entry(kLineFeature);
  // Pointer and size must agree: both given or both absent. A feature without data passes here,
  // unlike in TSPI_lineDevSpecific, and each feature decides later whether it needs a block.
  if ((lpParams != nullptr) != (dwSize != 0)) {
    return TspiError(kLineFeature, 1, tapi::LINEERR_OPERATIONFAILED);
  }
  LineDevice device;
  if (LONG refused = FindDevSpecificLine(kLineFeature, hdLine, &device); refused != 0) {
    return refused;
  }
  if (!device.extended)
    return StationFeature(dwRequestID, device.index, dwFeature, lpParams, dwSize);
  if (Core().ExtLineTable[device.index]->dwExtVersion != ExtendedServicesExtVersion()) {
    return TspiError(kLineFeature, 4, tapi::LINEERR_OPERATIONUNAVAIL);
  }
  // Tested ahead of the library call, so the library does not see this feature.
  if (dwFeature == KORVANEBUTTONFUNCTION_VERSION) {
    return VersionFeature(dwRequestID, device.index, lpParams, dwSize);
  }
  const LONG result =
      fn_xlt_lineDevSpecificFeature(device.index, dwRequestID, dwFeature, lpParams, dwSize);
  if (result < 0) {
    return LibraryRefused(
        kLineFeature, "TSPI_lineDevSpecificFeature / fn_xlt_lineDevSpecificFeature FAILED", result);
  }
  return static_cast<LONG>(dwRequestID);
}

extern "C" LONG TSPI_phoneDevSpecific(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVPHONE hdPhone,
                                      tapi::LPVOID lpParams, DWORD dwSize) {
  TspiEntry entry(kPhoneDevSpecific);
  if (lpParams == nullptr || dwSize == 0) {
    return TspiError(kPhoneDevSpecific, 1, tapi::PHONEERR_OPERATIONFAILED);
  }
  std::optional<DWORD> station;
  std::optional<DWORD> extended;
  // A null handle skips both searches and ends as an invalid handle. The loop stops at the first
  // matching station.
  for (DWORD i = 0; hdPhone != nullptr && i < kMaxStations && !station; ++i) {
    if (Core().PhoneTable[i] && HdPhoneOf(Core().PhoneTable[i].get()) == hdPhone) station = i;
  }
  // Extended phones are searched only when no station matched and extended services are on, so at
  // most one of the two results is set. The handle is the address of the phone's record.
  for (DWORD s = 0;
       hdPhone != nullptr && Core().bExtendedServices && s < kMaxNodes && !station && !extended;
       ++s) {
    if (Core().ExtPhoneTable[s] &&
        reinterpret_cast<tapi::HDRVPHONE>(Core().ExtPhoneTable[s].get()) == hdPhone) {
      extended = s;
    }
  }
  if (!station && !extended)
    return TspiError(kPhoneDevSpecific, 2, tapi::PHONEERR_INVALPHONEHANDLE);
  if (station && !CheckStationSwitch(kPhoneDevSpecific, *station)) {
    return TspiError(kPhoneDevSpecific, 3, tapi::PHONEERR_OPERATIONFAILED);
  }
  if (extended && IsMultiNodeSystem() && *extended >= Core().XeltCfg.dwNumNodes) {
    const std::string text =
        "in TSPI_phoneDevSpecific for Extended Services Line = " + std::to_string(*extended);
    WriteEventLogDword(korvane::platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(), *extended);
    return TspiError(kPhoneDevSpecific, 3, tapi::PHONEERR_OPERATIONFAILED);
  }
  // From here on s is a node index for either kind of phone: the station's switch, or the extended
  // phone's own index.
  const DWORD s = station ? SwitchOfStation(*station) : *extended;
  // The range test has to come first, since s indexes the link table right after it.
  if (s >= kMaxNodes || LinkLayer().LinkEstablished[s].load() == 0) {
    return TspiError(kPhoneDevSpecific, 4, tapi::PHONEERR_RESOURCEUNAVAIL);
  }
  // A station phone is refused in every case; only extended phones have device-specific requests.
  // Testing station first also keeps the table access to an extended phone, whose record the
  // search has found.
  if (station || Core().ExtPhoneTable[s]->dwExtVersion != ExtendedServicesExtVersion()) {
    return TspiError(kPhoneDevSpecific, 5, tapi::PHONEERR_OPERATIONUNAVAIL);
  }
  const LONG result = fn_xlt_phoneDevSpecific(s, dwRequestID, lpParams, dwSize);
  if (result < 0) {
    return LibraryRefused(kPhoneDevSpecific,
                          "TSPI_phoneDevSpecific / fn_xlt_phoneDevSpecific FAILED", result);
  }
  return static_cast<LONG>(dwRequestID);
}
