// TSPI_phoneGetDevCaps: a station phone with its buttons, lamps and data areas, the reduced
// phone of node types 1 and 4, and the extended-services phone.
#include <array>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/permanent_ids.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/device_classes.h"
#include "korvane/provider_tsp/device_texts.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/phone_devices.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"
#include "korvane/tapi/tspi.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_phoneGetDevCaps";
constexpr char kExtendedServicesPhoneName[] = "Morva CTI TAPI 3P Extended Service Phone";
constexpr DWORD kFunctionKeyLampModes = tapi::PHONELAMPMODE_OFF | tapi::PHONELAMPMODE_STEADY |
                                        tapi::PHONELAMPMODE_WINK | tapi::PHONELAMPMODE_FLUTTER;
// The bits follow the TAPI hookswitch modes: 0x1D is 1 + 4 + 8 + 16, and kSpeakerModes adds the 2
// of MIC.
constexpr DWORD kHandsetModes = 0x1D;  // ONHOOK, SPEAKER, MICSPEAKER, UNKNOWN
constexpr DWORD kSpeakerModes = 0x1F;  // and MIC
constexpr DWORD kDisplayRows = 1;
constexpr DWORD kDisplayColumns = 24;

using ButtonList = std::array<DWORD, kPhoneButtons>;

std::u16string PhoneNameOf(const PhoneDevice& device) {
  if (device.extended) return WideOf(kExtendedServicesPhoneName);
  return LineNameOf(device);
}

// The button lists read each entry under the lock once more: the dispatch thread writes them.
template <typename Read>
ButtonList ButtonListOf(const PHONE_STRUCTURE* phone, const Read& read) {
  // The lock is taken for one entry at a time, so by itself it makes single entries consistent,
  // not the whole list: a list may mix values from before and after a change.
  ButtonList list{};
  for (DWORD b = 0; b < kPhoneButtons; ++b) {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    list[b] = read(phone, b);
  }
  return list;
}

// The lamp list is the same for every phone: the first kFixedKeys buttons have no lamp and report
// DUMMY, and the rest offer the same four modes.
ButtonList LampModes() {
  ButtonList list;
  list.fill(kFunctionKeyLampModes);
  for (DWORD b = 0; b < kFixedKeys; ++b) list[b] = tapi::PHONELAMPMODE_DUMMY;
  return list;
}

void WritePhase3StationFields(tapi::PHONECAPS& caps) {
  caps.dwPhoneStates = 0x6FFE66;
  caps.dwHookSwitchDevs = tapi::PHONEHOOKSWITCHDEV_HANDSET | tapi::PHONEHOOKSWITCHDEV_SPEAKER |
                          tapi::PHONEHOOKSWITCHDEV_HEADSET;
  caps.dwHandsetHookSwitchModes = kHandsetModes;
  caps.dwHeadsetHookSwitchModes = kHandsetModes;
  caps.dwSpeakerHookSwitchModes = kSpeakerModes;
  caps.dwVolumeFlags = 7;
  caps.dwGainFlags = 7;
  // Must equal the length of the three button lists that AppendStationLists writes, since an
  // application walks them by this count.
  caps.dwNumButtonLamps = kPhoneButtons;
  caps.dwPhoneFeatures = 0xEFFB9FF;
  // Each settable mask stays within the modes reported above: 0x0C is part of 0x1D and 0x0F is
  // part of 0x1F. Keep it so when changing either side.
  caps.dwSettableHandsetHookSwitchModes = 0x0C;
  caps.dwSettableHeadsetHookSwitchModes = 0x0C;
  caps.dwSettableSpeakerHookSwitchModes = 0x0F;
  caps.dwMonitoredHandsetHookSwitchModes = kHandsetModes;
  caps.dwMonitoredHeadsetHookSwitchModes = kHandsetModes;
  caps.dwMonitoredSpeakerHookSwitchModes = kSpeakerModes;
}

void WriteFixedFields(const LifecycleState& lifecycle, const PhoneDevice& device,
                      tapi::PHONECAPS& caps) {
  caps.dwStringFormat = tapi::STRINGFORMAT_ASCII;
  if (device.extended) {
    // Extended phones count down from the top of the provider's block of 0x10000 ids. With
    // provider id 3 and index 2 the result is 0x30000 + 0xFFFF - 2 = 0x3FFFD.
    caps.dwPermanentPhoneID = lifecycle.dwPermanentProviderID * 0x10000 + 0xFFFF - device.index;
    caps.dwPhoneStates = 0x200006;
    // The extended phone has no display, data areas or hookswitch devices, so none of the station
    // fields below are written for it.
    return;
  }
  caps.dwPermanentPhoneID =
      lifecycle.dwPermanentProviderID * 0x10000 + PermanentPhoneIdFactory(device.index);
  caps.dwDisplayNumRows = kDisplayRows;
  caps.dwDisplayNumColumns = kDisplayColumns;
  // Both counts belong to the size lists of AppendStationLists, which hold one entry for each data
  // area.
  caps.dwNumSetData = kPhoneDataAreas;
  caps.dwNumGetData = kPhoneDataAreas;
  if (Core().bPhase3Csta) {
    WritePhase3StationFields(caps);
  } else {
    caps.dwPhoneStates = 0x200026;
    caps.dwPhoneFeatures = 0x18006;
  }
}

void AppendStationLists(const PhoneDevice& device, VarStructWriter& writer, tapi::PHONECAPS& caps) {
  if (Core().bPhase3Csta) {
    // The record may be null. ButtonModeOf and ButtonFunctionOf accept that: the fixed keys keep
    // their table values and the other buttons come out as DUMMY with function 0.
    const PHONE_STRUCTURE* phone = Core().PhoneTable[device.index].get();
    const ButtonList lamps = LampModes();
    const ButtonList modes = ButtonListOf(phone, &ButtonModeOf);
    const ButtonList functions = ButtonListOf(phone, &ButtonFunctionOf);
    writer.Append(lamps.data(), sizeof lamps, &caps.dwLampModesSize, &caps.dwLampModesOffset);
    writer.Append(modes.data(), sizeof modes, &caps.dwButtonModesSize, &caps.dwButtonModesOffset);
    writer.Append(functions.data(), sizeof functions, &caps.dwButtonFunctionsSize,
                  &caps.dwButtonFunctionsOffset);
  }
  // One size for each data area, all equal. The same array serves the set and the get list because
  // an area is read and written at the same size.
  std::array<DWORD, kPhoneDataAreas> sizes;
  sizes.fill(kPhoneDataAreaSize);
  writer.Append(sizes.data(), sizeof sizes, &caps.dwSetDataSize, &caps.dwSetDataOffset);
  writer.Append(sizes.data(), sizeof sizes, &caps.dwGetDataSize, &caps.dwGetDataOffset);
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_phoneGetDevCaps(DWORD dwDeviceID, DWORD, DWORD,
                                     tapi::LPPHONECAPS lpPhoneCaps) {
  TspiEntry entry(kFunction);
  PhoneDevice device;
  if (!FindPhoneDevice(dwDeviceID, &device) || lpPhoneCaps == nullptr)
    return TspiError(kFunction, 1, tapi::PHONEERR_OPERATIONFAILED);
  tapi::PHONECAPS& caps = *lpPhoneCaps;
  VarStructWriter writer(&caps, sizeof(tapi::PHONECAPS));
  writer.AppendWide(kProviderInfo, &caps.dwProviderInfoSize, &caps.dwProviderInfoOffset);
  writer.AppendWide(PhoneNameOf(device), &caps.dwPhoneNameSize, &caps.dwPhoneNameOffset);
  // The index of an extended phone counts in the extended tables, so it must not reach
  // AppendStationLists, which uses it on PhoneTable.
  if (!device.extended) AppendStationLists(device, writer, caps);
  writer.AppendWide(DeviceClassList(NeutralFlagsOf(device)), &caps.dwDeviceClassesSize,
                    &caps.dwDeviceClassesOffset);
  WriteFixedFields(Lifecycle(), device, caps);
  if (!HasDevSpecificPart(device)) return 0;
  // A buffer too small for the record is no error: only the needed size grows, and the call
  // succeeds so that the application can ask again with more room.
  if (!writer.Fits(sizeof(_CAPS_DEVSPECIFIC))) {
    writer.AddNeeded(sizeof(_CAPS_DEVSPECIFIC));
    return 0;
  }
  _CAPS_DEVSPECIFIC record;
  // By now the names, lists and fixed fields are already in the caller's buffer, so a failure here
  // returns an error over a partly filled structure.
  if (!FillDevSpecific(device, &record))
    return TspiError(kFunction, 600, tapi::PHONEERR_OPERATIONFAILED);
  writer.Append(&record, sizeof record, &caps.dwDevSpecificSize, &caps.dwDevSpecificOffset);
  return 0;
}
