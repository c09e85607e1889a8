// The phone functions that answer from the phone record: status, display, hookswitch,
// volume, gain, data, button information and device ids. None of them asks the PBX.
#include <array>
#include <cstring>
#include <string>

#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_tsp/device_classes.h"
#include "korvane/provider_tsp/phone_devices.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"
#include "korvane/tapi/tspi.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;
namespace platform = korvane::platform;

namespace korvane::provider {
namespace {

constexpr std::string_view kStatus = "TSPI_phoneGetStatus";
constexpr std::size_t kDisplayColumns = 24;
constexpr std::size_t kDisplayPart = kDisplayColumns + 1;  // the columns and a zero
// Reported for every function key, because the status answer takes no lamp state from the phone
// record.
constexpr DWORD kFunctionKeyLampModeUnknown = tapi::PHONELAMPMODE_UNKNOWN;
// The states whose initial query suspends the phone until it is answered.
constexpr DWORD kQueriedStates = 0x3FE00;

// The phone of a handle; the station's record when it is a station phone.
struct OpenPhone {
  PhoneDevice device;
  // Null marks an extended phone. Otherwise it points into the record that PhoneTable owns, so it
  // must not be kept beyond the closing of the phone.
  PHONE_STRUCTURE* station = nullptr;
};
std::optional<OpenPhone> FindOpenPhone(tapi::HDRVPHONE hdPhone) {
  const std::optional<PhoneDevice> device = OpenPhoneOf(hdPhone);
  if (!device) return std::nullopt;
  return OpenPhone{*device, device->extended ? nullptr : Core().PhoneTable[device->index].get()};
}

// The result is 25 bytes for a short text too, with a zero forced at index 24. The copy takes 24
// bytes whatever the length of the text, so the buffer behind szDisplay must hold at least that
// many.
std::array<char, kDisplayPart> DisplayOf(const PHONE_STRUCTURE& phone) {
  std::array<char, kDisplayPart> display{};
  std::memcpy(display.data(), phone.szDisplay.c_str(), kDisplayColumns);
  display[kDisplayColumns] = '\0';
  return display;
}

// Mode 2: the flags follow the link and the initial queries; other modes: the line's
// service state, told to TAPI when it changed.
void UpdateStatusFlags(DWORD i, PHONE_STRUCTURE& phone, bool linkStates) {
  // This branch sets the flags afresh on each call and raises no event.
  if (linkStates) {
    const DWORD s = SwitchOfStation(i);
    // An unknown switch counts as a link that is down: the phone is then neither connected nor
    // suspended.
    if (s >= kMaxNodes || LinkLayer().LinkEstablished[s] == 0) {
      phone.dwStatusFlags = 0;
      return;
    }
    // A phone waits only if something was there to query. With the queries open and no button
    // modes, dwPhoneStates 0x200 overlaps 0x3FE00 and suspends the phone, while 0x4 does not.
    const bool waiting = phone.bInitialQueryDone == 0 &&
                         (phone.dwButtonModes != 0 || (phone.dwPhoneStates & kQueriedStates) != 0);
    phone.dwStatusFlags =
        tapi::PHONESTATUSFLAGS_CONNECTED | (waiting ? DWORD{tapi::PHONESTATUSFLAGS_SUSPENDED} : 0);
    return;
  }
  if (LineInService(i)) {
    // An event goes out only on a change, so repeated status calls with the line in service stay
    // silent. The flag is stored before the callback runs, so the record already shows the new
    // state by then.
    if (phone.dwStatusFlags == 0) {
      phone.dwStatusFlags = tapi::PHONESTATUSFLAGS_CONNECTED;
      RaisePhoneState(phone, tapi::PHONESTATE_CONNECTED);
    }
  } else if (phone.dwStatusFlags == tapi::PHONESTATUSFLAGS_CONNECTED) {
    phone.dwStatusFlags = 0;
    RaisePhoneState(phone, tapi::PHONESTATE_DISCONNECTED);
  }
}

LONG StationStatus(DWORD i, PHONE_STRUCTURE& phone, tapi::PHONESTATUS& status) {
  const bool phase3 = Core().bPhase3Csta;
  // A switch beyond the configured nodes is logged and refused before the flags change or anything
  // is written to the caller's structure.
  if (phase3 && IsMultiNodeSystem() && SwitchOfStation(i) >= Core().XeltCfg.dwNumNodes) {
    WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, "", SwitchOfStation(i));
    return TspiError(kStatus, 2, tapi::PHONEERR_OPERATIONFAILED);
  }
  // Must run before dwStatusFlags is copied below, or the answer would lag one call behind. The
  // link decides only when both phase 3 and the establish mode hold; in all other cases the line's
  // service state does.
  UpdateStatusFlags(
      i, phone,
      phase3 && Core().XeltCfg.dwEstablishCSTAMode == ESTABLISHCSTAMODE_LINE_LINEDEVSTATE);
  VarStructWriter writer(&status, sizeof(tapi::PHONESTATUS));
  status.dwStatusFlags = phone.dwStatusFlags;
  const std::array<char, kDisplayPart> display = DisplayOf(phone);
  writer.Append(display.data(), display.size(), &status.dwDisplaySize, &status.dwDisplayOffset);
  // Before phase 3 the answer ends with the flags, the display and the features; hookswitch,
  // volume, gain and lamps are left out.
  if (!phase3) {
    status.dwPhoneFeatures = 0x18006;
    return 0;
  }
  status.dwHandsetHookSwitchMode = phone.dwHandsetHookSwitchMode;
  status.dwSpeakerHookSwitchMode = phone.dwSpeakerHookSwitchMode;
  status.dwHeadsetHookSwitchMode = phone.dwHeadsetHookSwitchMode;
  status.dwHandsetVolume = phone.dwHandsetVolume;
  status.dwSpeakerVolume = phone.dwSpeakerVolume;
  status.dwHeadsetVolume = phone.dwHeadsetVolume;
  status.dwHandsetGain = phone.dwHandsetGain;
  status.dwSpeakerGain = phone.dwSpeakerGain;
  status.dwHeadsetGain = phone.dwHeadsetGain;
  // Split as in the capabilities: DUMMY for the fixed keys, which have no lamp, and UNKNOWN for
  // the rest.
  std::array<DWORD, kPhoneButtons> lamps;
  lamps.fill(kFunctionKeyLampModeUnknown);
  for (std::size_t b = 0; b < kFixedKeys; ++b) lamps[b] = tapi::PHONELAMPMODE_DUMMY;
  writer.Append(lamps.data(), sizeof lamps, &status.dwLampModesSize, &status.dwLampModesOffset);
  // The device-specific part is just this flag, which lets an application see whether the initial
  // queries have been answered.
  writer.Append(&phone.bInitialQueryDone, sizeof phone.bInitialQueryDone, &status.dwDevSpecificSize,
                &status.dwDevSpecificOffset);
  status.dwPhoneFeatures = 0xFEB9FF;
  return 0;
}

// An extended phone has no station record, so its status is the link state alone: connected or 0.
// The node check applies to multi-node systems only, and the later test against kMaxNodes still
// guards the array in the others.
LONG ExtendedStatus(DWORD s, tapi::PHONESTATUS& status) {
  if (IsMultiNodeSystem() && s >= Core().XeltCfg.dwNumNodes) {
    const std::string text =
        FormatText("in TSPI_phoneGetStatus for Extended Services Line = %lu", s);
    WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(), s);
    return TspiError(kStatus, 7, tapi::PHONEERR_OPERATIONFAILED);
  }
  VarStructWriter writer(&status, sizeof(tapi::PHONESTATUS));
  status.dwStatusFlags = s < kMaxNodes && LinkLayer().LinkEstablished[s] != 0
                             ? DWORD{tapi::PHONESTATUSFLAGS_CONNECTED}
                             : 0;
  return 0;
}

// The value of a station phone of CSTA phase 3 for a hookswitch device; its error else.
LONG DeviceValue(std::string_view function, tapi::HDRVPHONE hdPhone, DWORD dwHookSwitchDev,
                 DWORD PHONE_STRUCTURE::*handset, DWORD PHONE_STRUCTURE::*speaker,
                 DWORD PHONE_STRUCTURE::*headset, tapi::LPDWORD value) {
  // The three member pointers let volume and gain share one set of checks: with the speaker
  // device, TSPI_phoneGetVolume reads dwSpeakerVolume and TSPI_phoneGetGain reads dwSpeakerGain.
  // The checks run in the order handle, kind of phone, device, pointer, and the first failure
  // decides the error.
  const std::optional<OpenPhone> phone = FindOpenPhone(hdPhone);
  if (!phone) return TspiError(function, 1, tapi::PHONEERR_OPERATIONFAILED);
  if (phone->station == nullptr || !Core().bPhase3Csta)
    return TspiError(function, 2, tapi::PHONEERR_OPERATIONUNAVAIL);
  DWORD PHONE_STRUCTURE::*field = nullptr;
  // Exactly one device bit is accepted. Handset and speaker combined match no case and end in
  // INVALHOOKSWITCHDEV.
  switch (dwHookSwitchDev) {
    case tapi::PHONEHOOKSWITCHDEV_HANDSET:
      field = handset;
      break;
    case tapi::PHONEHOOKSWITCHDEV_SPEAKER:
      field = speaker;
      break;
    case tapi::PHONEHOOKSWITCHDEV_HEADSET:
      field = headset;
      break;
    default:
      return TspiError(function, 3, tapi::PHONEERR_INVALHOOKSWITCHDEV);
  }
  if (value == nullptr) return TspiError(function, 4, tapi::PHONEERR_INVALPOINTER);
  *value = phone->station->*field;
  return 0;
}

// UNKNOWN counts as not off hook, so a device whose state was never learned is not reported as in
// use.
bool OffHook(DWORD mode) {
  return mode != tapi::PHONEHOOKSWITCHMODE_ONHOOK && mode != tapi::PHONEHOOKSWITCHMODE_UNKNOWN;
}

// A fixed key shows its single character from the table, such as "#" for button 12; the others
// show the text held in the record.
std::u16string ButtonTextOf(const PHONE_STRUCTURE& phone, DWORD b) {
  if (b < kFixedKeys) return std::u16string(1, static_cast<char16_t>(kFixedKeyTable[b].text));
  return WideOf(phone.Buttons[b].szText.View());
}

std::optional<DWORD> DeviceIdOf(const PhoneDevice& device, DeviceClass deviceClass) {
  const DWORD bit = NeutralBitOf(deviceClass);
  // A class with a neutral bit exists only for a station whose flags carry that bit, and never for
  // an extended phone. A bit of 0 means the class needs no flag.
  if (bit != 0 && (device.extended || !(Core().NeutralLineFlags[device.index] & bit)))
    return std::nullopt;
  if (device.extended) {
    // A phone and its line share one index, so the phone's handle also leads to the id of the line
    // beside it.
    return IsPhoneClass(deviceClass) ? Core().ExtPhoneDeviceID[device.index]
                                     : Core().ExtLineDeviceID[device.index];
  }
  return IsPhoneClass(deviceClass) ? Core().PhoneDeviceID[device.index]
                                   : Core().LineDeviceID[device.index];
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_phoneGetStatus(tapi::HDRVPHONE hdPhone, tapi::LPPHONESTATUS lpPhoneStatus) {
  TspiEntry entry(kStatus);
  const std::optional<OpenPhone> phone = FindOpenPhone(hdPhone);
  if (!phone || lpPhoneStatus == nullptr)
    return TspiError(kStatus, 1, tapi::PHONEERR_OPERATIONFAILED);
  // The null station pointer selects the extended answer; StationStatus needs a record because it
  // may update the flags in it.
  if (phone->station == nullptr) return ExtendedStatus(phone->device.index, *lpPhoneStatus);
  return StationStatus(phone->device.index, *phone->station, *lpPhoneStatus);
}

extern "C" LONG TSPI_phoneGetDisplay(tapi::HDRVPHONE hdPhone, tapi::LPVARSTRING lpDisplay) {
  TspiEntry entry("TSPI_phoneGetDisplay");
  const std::optional<OpenPhone> phone = FindOpenPhone(hdPhone);
  if (!phone || lpDisplay == nullptr)
    return TspiError("TSPI_phoneGetDisplay", 1, tapi::PHONEERR_OPERATIONFAILED);
  if (phone->station == nullptr)
    return TspiError("TSPI_phoneGetDisplay", 2, tapi::PHONEERR_OPERATIONUNAVAIL);
  VarStructWriter writer(lpDisplay, sizeof(tapi::VARSTRING));
  const std::array<char, kDisplayPart> display = DisplayOf(*phone->station);
  // The format is set only when the text was written. Otherwise the call still returns 0, and the
  // application has to judge by the size fields.
  if (writer.Append(display.data(), display.size(), &lpDisplay->dwStringSize,
                    &lpDisplay->dwStringOffset)) {
    lpDisplay->dwStringFormat = tapi::STRINGFORMAT_ASCII;
  }
  return 0;
}

extern "C" LONG TSPI_phoneGetHookSwitch(tapi::HDRVPHONE hdPhone, tapi::LPDWORD lpdwHookSwitchDevs) {
  TspiEntry entry("TSPI_phoneGetHookSwitch");
  const std::optional<OpenPhone> phone = FindOpenPhone(hdPhone);
  if (!phone) return TspiError("TSPI_phoneGetHookSwitch", 1, tapi::PHONEERR_OPERATIONFAILED);
  // Hookswitch state is answered only under phase 3, the same condition DeviceValue sets for
  // volume and gain.
  if (phone->station == nullptr || !Core().bPhase3Csta)
    return TspiError("TSPI_phoneGetHookSwitch", 2, tapi::PHONEERR_OPERATIONUNAVAIL);
  if (lpdwHookSwitchDevs == nullptr)
    return TspiError("TSPI_phoneGetHookSwitch", 3, tapi::PHONEERR_INVALPOINTER);
  const PHONE_STRUCTURE& record = *phone->station;
  // The result is a mask of the devices off hook. With the handset on MICSPEAKER, the headset on
  // ONHOOK and the speaker on UNKNOWN, only the handset bit is set; 0 means none is off hook.
  DWORD devices = 0;
  if (OffHook(record.dwHandsetHookSwitchMode)) devices |= tapi::PHONEHOOKSWITCHDEV_HANDSET;
  if (OffHook(record.dwHeadsetHookSwitchMode)) devices |= tapi::PHONEHOOKSWITCHDEV_HEADSET;
  if (OffHook(record.dwSpeakerHookSwitchMode)) devices |= tapi::PHONEHOOKSWITCHDEV_SPEAKER;
  *lpdwHookSwitchDevs = devices;
  return 0;
}

extern "C" LONG TSPI_phoneGetVolume(tapi::HDRVPHONE hdPhone, DWORD dwHookSwitchDev,
                                    tapi::LPDWORD lpdwVolume) {
  TspiEntry entry("TSPI_phoneGetVolume");
  return DeviceValue("TSPI_phoneGetVolume", hdPhone, dwHookSwitchDev,
                     &PHONE_STRUCTURE::dwHandsetVolume, &PHONE_STRUCTURE::dwSpeakerVolume,
                     &PHONE_STRUCTURE::dwHeadsetVolume, lpdwVolume);
}

extern "C" LONG TSPI_phoneGetGain(tapi::HDRVPHONE hdPhone, DWORD dwHookSwitchDev,
                                  tapi::LPDWORD lpdwGain) {
  TspiEntry entry("TSPI_phoneGetGain");
  return DeviceValue("TSPI_phoneGetGain", hdPhone, dwHookSwitchDev, &PHONE_STRUCTURE::dwHandsetGain,
                     &PHONE_STRUCTURE::dwSpeakerGain, &PHONE_STRUCTURE::dwHeadsetGain, lpdwGain);
}

extern "C" LONG TSPI_phoneGetData(tapi::HDRVPHONE hdPhone, DWORD dwDataID, tapi::LPVOID lpData,
                                  DWORD dwSize) {
  TspiEntry entry("TSPI_phoneGetData");
  const std::optional<OpenPhone> phone = FindOpenPhone(hdPhone);
  if (!phone) return TspiError("TSPI_phoneGetData", 1, tapi::PHONEERR_OPERATIONFAILED);
  if (phone->station == nullptr)
    return TspiError("TSPI_phoneGetData", 2, tapi::PHONEERR_OPERATIONUNAVAIL);
  // Must come before the copy, since the id indexes abyData directly.
  if (dwDataID >= kPhoneDataAreas)
    return TspiError("TSPI_phoneGetData", 3, tapi::PHONEERR_INVALDATAID);
  // A request larger than an area is refused, not cut short. A smaller one gets the first dwSize
  // bytes.
  if (dwSize > kPhoneDataAreaSize)
    return TspiError("TSPI_phoneGetData", 4, tapi::PHONEERR_OPERATIONFAILED);
  // A size of 0 is valid even with a null pointer; the copy is then skipped and the call succeeds.
  if (dwSize != 0 && lpData == nullptr)
    return TspiError("TSPI_phoneGetData", 5, tapi::PHONEERR_INVALPOINTER);
  if (dwSize != 0) std::memcpy(lpData, phone->station->abyData[dwDataID].data(), dwSize);
  return 0;
}

extern "C" LONG TSPI_phoneGetButtonInfo(tapi::HDRVPHONE hdPhone, DWORD dwButtonLampID,
                                        tapi::LPPHONEBUTTONINFO lpButtonInfo) {
  constexpr std::string_view kFunction = "TSPI_phoneGetButtonInfo";
  TspiEntry entry(kFunction);
  const std::optional<OpenPhone> phone = FindOpenPhone(hdPhone);
  if (!phone || lpButtonInfo == nullptr)
    return TspiError(kFunction, 1, tapi::PHONEERR_OPERATIONFAILED);
  if (phone->station == nullptr) return TspiError(kFunction, 2, tapi::PHONEERR_OPERATIONUNAVAIL);
  // This bound is what ButtonModeOf, ButtonFunctionOf and ButtonTextOf rely on, as none of them
  // checks the upper end.
  if (dwButtonLampID >= kPhoneButtons)
    return TspiError(kFunction, 3, tapi::PHONEERR_INVALBUTTONLAMPID);
  if (!Core().bPhase3Csta) return TspiError(kFunction, 4, tapi::PHONEERR_OPERATIONUNAVAIL);
  tapi::PHONEBUTTONINFO& info = *lpButtonInfo;
  VarStructWriter writer(&info, sizeof(tapi::PHONEBUTTONINFO));
  info.dwButtonMode = ButtonModeOf(phone->station, dwButtonLampID);
  info.dwButtonFunction = ButtonFunctionOf(phone->station, dwButtonLampID);
  writer.AppendWide(ButtonTextOf(*phone->station, dwButtonLampID), &info.dwButtonTextSize,
                    &info.dwButtonTextOffset);
  info.dwDevSpecificSize = 0;
  // The same answer for every button: no pressed or released state is read from the record.
  info.dwButtonState = tapi::PHONEBUTTONSTATE_UNAVAIL;
  return 0;
}

extern "C" LONG TSPI_phoneGetID(tapi::HDRVPHONE hdPhone, tapi::LPVARSTRING lpDeviceID,
                                tapi::LPCWSTR lpszDeviceClass, tapi::HANDLE) {
  constexpr std::string_view kFunction = "TSPI_phoneGetID";
  TspiEntry entry(kFunction);
  const std::optional<PhoneDevice> device = OpenPhoneOf(hdPhone);
  if (!device) return TspiError(kFunction, 1, tapi::PHONEERR_INVALPHONEHANDLE);
  std::string classText;
  // Only the success of the conversion counts here; the class lookup below works on the original
  // string again.
  if (!ConvertDeviceClass(lpszDeviceClass, &classText))
    return TspiError(kFunction, 2, tapi::PHONEERR_OPERATIONFAILED);
  const std::optional<DeviceClass> deviceClass = DeviceClassOf(lpszDeviceClass);
  // An unknown class and a class this phone does not offer both leave the id empty and give the
  // same NODEVICE error.
  const std::optional<DWORD> id = deviceClass ? DeviceIdOf(*device, *deviceClass) : std::nullopt;
  if (!id) return TspiError(kFunction, 3, tapi::PHONEERR_NODEVICE);
  if (lpDeviceID == nullptr) return TspiError(kFunction, 4, tapi::PHONEERR_INVALPOINTER);
  VarStructWriter writer(lpDeviceID, sizeof(tapi::VARSTRING));
  // The format is set only if the id will fit, so a caller with too small a buffer does not find a
  // format without data. That case still returns 0.
  if (writer.Fits(sizeof(DWORD))) lpDeviceID->dwStringFormat = tapi::STRINGFORMAT_BINARY;
  writer.Append(&*id, sizeof(DWORD), &lpDeviceID->dwStringSize, &lpDeviceID->dwStringOffset);
  return 0;
}
