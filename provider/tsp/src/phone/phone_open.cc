// TSPI_phoneNegotiateTSPIVersion, TSPI_phoneOpen, TSPI_phoneClose and the two phone
// functions that answer nothing of the device: the configuration dialog and the icon.
#include <memory>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_tsp/phone_devices.h"
#include "korvane/provider_tsp/status_requests.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/tapi/tspi.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kOpen = "TSPI_phoneOpen";
constexpr std::string_view kClose = "TSPI_phoneClose";
constexpr DWORD kSupportedVersion = 0x00020002;
constexpr DWORD kLowestVersion = 0x00020000;
constexpr std::uintptr_t kProviderIcon = 103;
// The hookswitch and gain states and the button events the line's monitor carries for its
// phone; word 4 of the filter record, where a set bit suppresses the event.
constexpr DWORD kHookswitchStates =
    tapi::PHONESTATE_HANDSETHOOKSWITCH | tapi::PHONESTATE_HANDSETGAIN;
constexpr std::size_t kPhysicalFeatureWord = 3;
constexpr DWORD kPhoneEventBits = 0xD0;

LONG OpenStationPhone(DWORD i, tapi::HTAPIPHONE htPhone, tapi::LPHDRVPHONE lphdPhone,
                      tapi::PHONEEVENT lpfnEventProc) {
  if (Core().NeutralLineFlags[i] & kFreeNeutralLine)
    return TspiError(kOpen, 3, tapi::PHONEERR_OPERATIONUNAVAIL);
  auto phone = std::make_unique<PHONE_STRUCTURE>();
  DebugText("Xelt_3rd: TSPI_phoneOpen, allocated %lu Bytes\n",
            static_cast<DWORD>(sizeof(PHONE_STRUCTURE)));
  InitPhoneStructure(*phone);
  // Only establish mode 2 suspends a phone while its initial queries run; in the other modes
  // none runs for it yet, and its key presses would otherwise wait for a resume that never
  // comes.
  if (Core().XeltCfg.dwEstablishCSTAMode != ESTABLISHCSTAMODE_LINE_LINEDEVSTATE)
    phone->bInitialQueryDone = 1;
  phone->htPhone = htPhone;
  phone->lpfnEventProc = lpfnEventProc;
  // TAPI gets no handle of a phone whose switch is unknown, so nothing of it may stay.
  if (!CheckPhoneSwitch(kOpen, i)) return TspiError(kOpen, 5, tapi::PHONEERR_OPERATIONFAILED);
  *lphdPhone = HdPhoneOf(phone.get());
  Core().PhoneTable[i] = std::move(phone);
  if (PhoneReachable(i)) {
    Core().PhoneTable[i]->dwStatusFlags = tapi::PHONESTATUSFLAGS_CONNECTED;
    RaisePhoneState(*Core().PhoneTable[i], tapi::PHONESTATE_CONNECTED);
  }
  return 0;
}

void FailRequestsOfPhone(DWORD i) {
  for (DWORD id = 1; id <= kMaxInvokeId && Core().InvokeIDtable.InUseCount() != 0; ++id) {
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    if (entry.bInUse && entry.dwFlag == kPhoneRequest && entry.dwLinePhone == i)
      asyncCompletion(id, tapi::PHONEERR_OPERATIONFAILED);
  }
}

// The line's monitor stops carrying the phone's hookswitch and button events.
LONG SuppressPhoneEvents(DWORD i) {
  if (!CheckPhoneSwitch(kClose, i)) return TspiError(kClose, 3, tapi::PHONEERR_OPERATIONFAILED);
  if (LONG overrun = CheckPhoneQueue(kClose, i); overrun != 0) return overrun;
  LINE_STRUCTURE& line = *Core().LineTable[i];
  if (line.bInService == 0) return 0;
  DWORD& word = line.MonitorFilter[kPhysicalFeatureWord];
  if ((word & kPhoneEventBits) == kPhoneEventBits) return 0;
  word |= kPhoneEventBits;
  SendMonitorFilterChange(i, SwitchOfStation(i));
  return 0;
}

LONG CloseStationPhone(DWORD i) {
  FailRequestsOfPhone(i);
  const PHONE_STRUCTURE& phone = *Core().PhoneTable[i];
  if (Core().bPhase3Csta &&
      ((phone.dwPhoneStates & kHookswitchStates) != 0 || phone.dwButtonModes != 0) &&
      Core().LineTable[i]) {
    if (LONG refused = SuppressPhoneEvents(i); refused != 0) return refused;
  }
  const bool removed = Core().PhoneTable[i]->bRemoved != 0;
  Core().PhoneTable[i].reset();
  if (removed && !Core().LineTable[i]) EmptyStationSlot(i);
  return 0;
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_phoneNegotiateTSPIVersion(DWORD, DWORD dwLowVersion, DWORD dwHighVersion,
                                               tapi::LPDWORD lpdwTSPIVersion) {
  TspiEntry entry("TSPI_phoneNegotiateTSPIVersion");
  if (lpdwTSPIVersion == nullptr) return tapi::PHONEERR_INVALPOINTER;
  *lpdwTSPIVersion = kSupportedVersion;
  if (dwLowVersion > kSupportedVersion || dwHighVersion < kLowestVersion) {
    return TspiError("TSPI_phoneNegotiateTSPIVersion", 1, tapi::PHONEERR_INCOMPATIBLEAPIVERSION);
  }
  *lpdwTSPIVersion = std::min(dwHighVersion, kSupportedVersion);
  return 0;
}

extern "C" LONG TSPI_phoneOpen(DWORD dwDeviceID, tapi::HTAPIPHONE htPhone,
                               tapi::LPHDRVPHONE lphdPhone, DWORD, tapi::PHONEEVENT lpfnEventProc) {
  TspiEntry entry(kOpen);
  PhoneDevice device;
  if (!FindPhoneDevice(dwDeviceID, &device) || lphdPhone == nullptr)
    return TspiError(kOpen, 1, tapi::PHONEERR_OPERATIONFAILED);
  if (!device.extended) return OpenStationPhone(device.index, htPhone, lphdPhone, lpfnEventProc);
  auto phone = std::make_unique<EXT_PHONE_STRUCTURE>();
  phone->htPhone = htPhone;
  phone->lpfnEventProc = lpfnEventProc;
  *lphdPhone = reinterpret_cast<tapi::HDRVPHONE>(phone.get());
  Core().ExtPhoneTable[device.index] = std::move(phone);
  return 0;
}

extern "C" LONG TSPI_phoneClose(tapi::HDRVPHONE hdPhone) {
  TspiEntry entry(kClose);
  if (hdPhone == nullptr) return TspiError(kClose, 1, tapi::PHONEERR_OPERATIONFAILED);
  const std::optional<PhoneDevice> device = OpenPhoneOf(hdPhone);
  if (!device) return TspiError(kClose, 2, tapi::PHONEERR_OPERATIONFAILED);
  if (!device->extended) return CloseStationPhone(device->index);
  Core().ExtPhoneTable[device->index].reset();
  return 0;
}

extern "C" LONG TSPI_phoneConfigDialog(DWORD, tapi::HWND, tapi::LPCWSTR) {
  TspiEntry entry("TSPI_phoneConfigDialog");
  return 0;
}

extern "C" LONG TSPI_phoneGetIcon(DWORD, tapi::LPCWSTR, tapi::LPHICON lphIcon) {
  TspiEntry entry("TSPI_phoneGetIcon");
  if (lphIcon != nullptr) *lphIcon = reinterpret_cast<tapi::HICON>(kProviderIcon);
  return 0;
}
