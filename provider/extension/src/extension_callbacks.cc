/*
 * Lets the extension library act on the provider: it can complete TAPI requests, raise
 * device-specific events, send CSTA messages and find the switch of a station. The exported
 * functions check their arguments first, then take the provider lock and only then read the shared
 * tables in Core(). The lock is held until the function returns, so also while TAPI's callbacks
 * run. A message to the switch is encoded, traced, checked against queue and link state, and then
 * queued; a failure at one of these steps ends the call with false.
 */
#include "korvane/provider_extension/extension_callbacks.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "korvane/provider/core_state.h"
#include "korvane/provider/csta_trace.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/send_out.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kLinkCategory = 1;
constexpr std::uint16_t kQueueCategory = 6;

// Has to come before any table is indexed. The index is unsigned, so one comparison is enough, and
// kNoSwitch, the lookup's answer for no switch, fails it too.
bool IsSwitchIndex(tapi::DWORD dwSwitchID) { return dwSwitchID < kMaxNodes; }

// The switch index is checked but not passed on, as TAPI knows a request by its id alone. The
// result is true even when no completion procedure is set, so it does not prove that TAPI was
// told.
bool Complete(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID, tapi::LONG lResult) {
  if (!IsSwitchIndex(dwSwitchID)) return false;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // Only error codes are passed on: any other result of the library is success.
  if (Core().lpfnCompletionProc != nullptr)
    Core().lpfnCompletionProc(dwRequestID, lResult < 0 ? lResult : 0);
  return true;
}

bool RaiseLineEvent(tapi::DWORD dwSwitchID, tapi::DWORD message, tapi::DWORD dwParam1,
                    tapi::DWORD dwParam2, tapi::DWORD dwParam3) {
  if (!IsSwitchIndex(dwSwitchID)) return false;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // The table owns the entry; this plain pointer is used only while the lock is held.
  const EXT_LINE_STRUCTURE* line = Core().ExtLineTable[dwSwitchID].get();
  // The versions must be equal, not just high enough: with dwSystem 3 the line needs 0x40000, and
  // one opened with 0x30000 gets no event.
  if (line == nullptr || line->lpfnEventProc == nullptr ||
      line->dwExtVersion != ExtendedServicesVersion(Core().XeltCfg.dwSystem)) {
    return false;
  }
  // The null stands for the call handle: the event concerns the line and no particular call.
  line->lpfnEventProc(line->htLine, nullptr, message, dwParam1, dwParam2, dwParam3);
  return true;
}

// The message's octets leave only when the switch can take them now.
bool SendGatePasses(tapi::DWORD dwSwitchID) {
  const tapi::DWORD percentage = GetQueueCurrentStatusPercentage(dwSwitchID);
  // Reaching the limit is enough: with a limit of 80, a queue at 79 percent passes and one at 80
  // is refused. This check comes first, so a message that fails both checks logs only warning
  // 2015.
  if (percentage >= Core().XeltCfg.dwAsn1QueueMaxInvokePercentage) {
    const std::string text = FormatText(
        "fn_xlt_CSTAtoMorva_C3, dwSwitchID = %08lxH (%ld), QueueCurrentStatusPercentage = %lu >= "
        "%lu",
        dwSwitchID, static_cast<std::int32_t>(dwSwitchID), percentage,
        Core().XeltCfg.dwAsn1QueueMaxInvokePercentage);
    DebugText("\n\nXelt_3rd.TSP: Asn1Connector Asn1QueueMaxInvokePercentage overrun: %s\n\n",
              text.c_str());
    WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, kQueueCategory, 2015,
                  text.c_str(), 0, nullptr);
    return false;
  }
  // Only mode 2 insists on an established link; in the other modes a message passes this check
  // with the link down.
  if (Core().XeltCfg.dwEstablishCSTAMode == 2 && LinkLayer().LinkEstablished[dwSwitchID] == 0) {
    const char* text = "CSTA3V6::CSTAMsg from Kavex?.DLL not sent due to CSTA Link not established";
    DebugText("\n\nXelt_3rd.TSP: fn_xlt_CSTAtoMorva_C3, %s, dwSwitchID = %lu\n\n", text,
              dwSwitchID);
    WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, kLinkCategory, 1012, text, dwSwitchID);
    return false;
  }
  return true;
}

}  // namespace

tapi::DWORD ExtendedServicesVersion(tapi::DWORD dwSystem) {
  return dwSystem == 3 || dwSystem == 5 ? 0x40000 : 0x30000;
}

extern "C" {

// A completion carries nothing that tells a line from a phone, so both callbacks share Complete.
tapi::BOOL fn_xlt_Async_Completion_Ext_Services_Line(tapi::DWORD dwSwitchID,
                                                     tapi::DWORD dwRequestID, tapi::LONG lResult) {
  return Complete(dwSwitchID, dwRequestID, lResult);
}

tapi::BOOL fn_xlt_Async_Completion_Ext_Services_Phone(tapi::DWORD dwSwitchID,
                                                      tapi::DWORD dwRequestID, tapi::LONG lResult) {
  return Complete(dwSwitchID, dwRequestID, lResult);
}

tapi::BOOL fn_xlt_LineEventProc_DevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwParam1,
                                            tapi::DWORD dwParam2, tapi::DWORD dwParam3) {
  return RaiseLineEvent(dwSwitchID, tapi::LINE_DEVSPECIFIC, dwParam1, dwParam2, dwParam3);
}

tapi::BOOL fn_xlt_LineEventProc_DevSpecificFeature(tapi::DWORD dwSwitchID, tapi::DWORD dwParam1,
                                                   tapi::DWORD dwParam2, tapi::DWORD dwParam3) {
  return RaiseLineEvent(dwSwitchID, tapi::LINE_DEVSPECIFICFEATURE, dwParam1, dwParam2, dwParam3);
}

// Follows the same conditions as RaiseLineEvent, but on a table of its own and with an event
// procedure that takes no call handle.
tapi::BOOL fn_xlt_PhoneEventProc_DevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwParam1,
                                             tapi::DWORD dwParam2, tapi::DWORD dwParam3) {
  if (!IsSwitchIndex(dwSwitchID)) return false;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const EXT_PHONE_STRUCTURE* phone = Core().ExtPhoneTable[dwSwitchID].get();
  if (phone == nullptr || phone->lpfnEventProc == nullptr ||
      phone->dwExtVersion != ExtendedServicesVersion(Core().XeltCfg.dwSystem)) {
    return false;
  }
  phone->lpfnEventProc(phone->htPhone, tapi::PHONE_DEVSPECIFIC, dwParam1, dwParam2, dwParam3);
  return true;
}

tapi::BOOL fn_xlt_CSTAtoMorva_C3(tapi::DWORD dwSwitchID, const codec::CSTAMsg* message) {
  if (!IsSwitchIndex(dwSwitchID) || message == nullptr) return false;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  unsigned char octets[codec::kEncodeBlockSize];
  const std::size_t length = codec::EncodeMessage(*message, octets, sizeof octets);
  // A length of 0 is the encoder's sign of failure; nothing has been traced or queued by then.
  if (length == 0) {
    DebugText("\n\nXelt_3rd.TSP: fn_xlt_CSTAtoMorva_C3, dwSwitchID = %lu, EncodeMessage FAILED\n\n",
              dwSwitchID);
    return false;
  }
  // Tracing comes before the gate, so the trace also shows messages that the gate then refuses.
  TraceCsta3Message(kTraceSent, *message);
  if (!SendGatePasses(dwSwitchID)) return false;
  return SendOutCstaData(octets, static_cast<std::int32_t>(length), dwSwitchID,
                         ASN1_REQID_EXTENSION_CSTA3);
}

tapi::DWORD fn_xlt_GetMorvaIDForDevice(const char* deviceNumber) {
  if (deviceNumber == nullptr) return kNoSwitch;
  // A station number has 1 .. kStationIdSize - 1 characters: a longer text is none.
  const std::size_t length = ::strnlen(deviceNumber, kStationIdSize);
  if (length == 0 || length == kStationIdSize) return kNoSwitch;
  const std::string_view number(deviceNumber, length);
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // The count comes from the configuration, so it is capped at the size of the station table.
  const tapi::DWORD stations = std::min<tapi::DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (tapi::DWORD i = 0; i < stations; ++i) {
    const char* station = Core().XeltCfg.szStationID[i];
    // The whole number has to match: 521 does not find 5210. Empty slots cannot match, since an
    // empty number was refused above.
    if (std::string_view(station, ::strnlen(station, kStationIdSize)) == number) {
      // The first match ends the search, so with duplicate numbers the lowest slot decides, even
      // if its entry is kNoSwitch.
      return Core().StationSwitchID[i];
    }
  }
  return kNoSwitch;
}

}  // extern "C"

}  // namespace korvane::provider
