// TSPI_phoneSetStatusMessages: the masks of a phone's status messages. For a station phone
// of CSTA phase 3 they reshape its line's monitor (the PBX reports the hookswitch and the
// buttons only when asked for) and start the queries of their present state; in establish
// mode 2 the phone is suspended until those are answered.
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/phone_devices.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/status_requests.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/tapi/tspi.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_phoneSetStatusMessages";
// One bit of these is enough to need the hookswitch reports, and the same mask decides whether its
// state is queried.
constexpr DWORD kHookswitchStates =
    tapi::PHONESTATE_HANDSETHOOKSWITCH | tapi::PHONESTATE_HANDSETGAIN;
constexpr std::size_t kPhysicalFeatureWord = 3;
constexpr DWORD kHookswitchBit = 0x10;
constexpr DWORD kButtonBits = 0xC0;

// The masks just asked for. They travel apart from the phone, which still holds the old ones until
// StoreMasks, so that old and new can be compared.
struct Masks {
  DWORD phoneStates;
  DWORD buttonModes;
  DWORD buttonStates;
};

// The queries of what is newly asked for, in the order sent (and answered).
struct InitialQuery {
  DWORD phoneStates;  // 0: the button modes decide
  LONG operation;
  // Returns the invoke id, or 0 when nothing was sent.
  DWORD (*send)(const char* device, DWORD dwSwitchID);
};
constexpr InitialQuery kInitialQueries[] = {
    {kHookswitchStates, 264, &C3_Send_CSTA_getHookswitchStatus},
    {0x9000, 271, &C3_Send_CSTA_getSpeakerMute},
    {0x2DA00, 269, &C3_Send_CSTA_getMicrophoneMute},
    {0x12400, 272, &C3_Send_CSTA_getSpeakerVolume},
    {0, 262, &C3_Send_CSTA_getButtonInformation_allButtons},
};

// True only when a query's group goes from no bit to some bit. For mask 0x9000, going from 0 to
// 0x8000 queries, but going from 0x1000 to 0x9000 does not, since the state was already followed.
bool NewlyAsked(const InitialQuery& query, const PHONE_STRUCTURE& old, const Masks& masks) {
  if (query.phoneStates == 0) return old.dwButtonModes == 0 && masks.buttonModes != 0;
  return (masks.phoneStates & query.phoneStates) != 0 &&
         (old.dwPhoneStates & query.phoneStates) == 0;
}

bool LinkStates() {
  return Core().XeltCfg.dwEstablishCSTAMode == ESTABLISHCSTAMODE_LINE_LINEDEVSTATE;
}

// A set bit in the filter holds a report back, so asking for reports means clearing bits.
void SetBits(DWORD& word, DWORD bits, bool suppressed) {
  word = suppressed ? (word | bits) : (word & ~bits);
}

void ChangeMonitorFilter(DWORD i, const PHONE_STRUCTURE& old, const Masks& masks, DWORD s) {
  const bool hookswitch = (masks.phoneStates & kHookswitchStates) != 0;
  const bool buttons = masks.buttonModes != 0;
  // Only a change between wanted and not wanted matters to the monitor; other mask changes send
  // nothing.
  if (hookswitch == ((old.dwPhoneStates & kHookswitchStates) != 0) &&
      buttons == (old.dwButtonModes != 0)) {
    return;
  }
  if (!LineInService(i)) return;
  // The filter belongs to the line's monitor, so only the phone's own bits may change in this
  // word.
  DWORD& word = Core().LineTable[i]->MonitorFilter[kPhysicalFeatureWord];
  SetBits(word, kHookswitchBit, !hookswitch);
  SetBits(word, kButtonBits, !buttons);
  SendMonitorFilterChange(i, s);
}

void SendInitialQueries(DWORD i, PHONE_STRUCTURE& phone, const Masks& masks, DWORD s) {
  if (!LineInService(i) || !StatusRequestsAllowed(s)) return;
  const std::string device = StationNumberOf(i);
  for (const InitialQuery& query : kInitialQueries) {
    if (!NewlyAsked(query, phone, masks)) continue;
    // In establish mode 2 the first query suspends the phone; the later ones find the flag set and
    // do not raise the state again. The flag is set before the send, so an answer meets a phone
    // already suspended.
    if (LinkStates() && (phone.dwStatusFlags & tapi::PHONESTATUSFLAGS_SUSPENDED) == 0) {
      phone.bInitialQueryDone = 0;
      phone.dwStatusFlags |= tapi::PHONESTATUSFLAGS_SUSPENDED;
      RaisePhoneState(phone, tapi::PHONESTATE_SUSPEND);
    }
    const DWORD invokeId = query.send(device.c_str(), s);
    // Request id 0, because this function answers TAPI at once and no request waits for the query.
    if (invokeId != 0) fill_invokeIDtable(invokeId, query.operation, 0, i, 0, kPhoneRequest);
  }
}

// A template, so that one body serves both the station and the extended phone records.
template <typename Record>
void StoreMasks(Record& record, const Masks& masks) {
  record.dwPhoneStates = masks.phoneStates;
  record.dwButtonModes = masks.buttonModes;
  record.dwButtonStates = masks.buttonStates;
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_phoneSetStatusMessages(tapi::HDRVPHONE hdPhone, DWORD dwPhoneStates,
                                            DWORD dwButtonModes, DWORD dwButtonStates) {
  TspiEntry entry(kFunction);
  const std::optional<PhoneDevice> device = OpenPhoneOf(hdPhone);
  if (!device) return TspiError(kFunction, 1, tapi::PHONEERR_OPERATIONFAILED);
  const Masks masks{dwPhoneStates, dwButtonModes, dwButtonStates};
  if (device->extended) {
    // An extended phone has no monitor to change and no state to query here.
    StoreMasks(*Core().ExtPhoneTable[device->index], masks);
    return 0;
  }
  const DWORD i = device->index;
  PHONE_STRUCTURE& phone = *Core().PhoneTable[i];
  if (Core().bPhase3Csta) {
    if (!CheckPhoneSwitch(kFunction, i))
      return TspiError(kFunction, 3, tapi::PHONEERR_OPERATIONFAILED);
    if (LONG overrun = CheckPhoneQueue(kFunction, i); overrun != 0) return overrun;
    const DWORD s = SwitchOfStation(i);
    ChangeMonitorFilter(i, phone, masks, s);
    SendInitialQueries(i, phone, masks, s);
  }
  // Must come last: the monitor change and the queries compare the new masks with those still
  // stored. Stored any earlier, nothing would look newly asked for. A refusal above leaves the old
  // masks in force.
  StoreMasks(phone, masks);
  return 0;
}
