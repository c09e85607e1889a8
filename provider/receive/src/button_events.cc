// The station phone's button table and its key presses. The vendor private data adds what the
// standard events lack: a button's function code and whether a press happened in service mode.
#include <charconv>
#include <cstdint>
#include <string_view>

#include "device_event_steps.h"
#include "korvane/privdata/office_private_data.h"
#include "korvane/privdata_items/vendor_private_data.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider_receive/device_event_handlers.h"
#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

using namespace CSTA3V6;
using privdata::OfficePrivateDataElement;

namespace {

constexpr std::size_t BUTTONFUNCTIONLENGTH = 3;

// The last usable function code of the vendor data: three octets read as a decimal number
// (its leading digits; none gives 0). 0 without one.
DWORD FunctionCodeOf(const CSTACommonArguments* extensions) {
  DWORD code = 0;
  const auto* elements = privdata::FirstVendorElements(extensions);
  if (elements == nullptr) return code;
  for (const OfficePrivateDataElement& element : *elements) {
    const auto* info = element.Get<OfficePrivateDataElement::PrivButtonInformationCid>();
    if (info == nullptr || info->buttonFunction.size() != BUTTONFUNCTIONLENGTH) continue;
    const auto* first = reinterpret_cast<const char*>(info->buttonFunction.data());
    code = 0;
    std::from_chars(first, first + BUTTONFUNCTIONLENGTH, code);
  }
  return code;
}

bool InServiceMode(const CSTACommonArguments* extensions) {
  bool serviceMode = false;
  const auto* elements = privdata::FirstVendorElements(extensions);
  if (elements == nullptr) return serviceMode;
  for (const OfficePrivateDataElement& element : *elements) {
    if (const auto* info = element.Get<OfficePrivateDataElement::PrivButtonPressEventInfoCid>())
      serviceMode = info->buttonModeService;
  }
  return serviceMode;
}

// The button a one-octet id names; none for another length.
std::optional<DWORD> ButtonOf(const asn1::AsnOcts& button) {
  if (button.Length() != 1) return std::nullopt;
  return DWORD{button.Octets()[0]};
}

DeviceEvent<PhysicalDeviceFeatureEvents1> ButtonEventOf(const codec::CSTAMsg& message,
                                                        DWORD dwSwitchID, std::int32_t which) {
  return DeviceEventOf(message, dwSwitchID, &EventSpecificInfo::physicalDeviceFeatureEvents,
                       EventSpecificInfo::physicalDeviceFeatureEventsCid, which);
}

void TakeAssociatedNumber(PHONE_BUTTON_ENTRY& button, const DeviceID* number) {
  button.szText.Clear();
  const asn1::AsnOcts* digits = DeviceDigits(number);
  if (digits == nullptr) return;
  // A cut number would call another device: one that does not fit is not stored.
  if (digits->Length() >= kNumberSize) {
    DebugText(
        "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_invoke_ButtonInformation_Event, number of %lu "
        "characters not stored\n\n",
        static_cast<DWORD>(digits->Length()));
    return;
  }
  button.szText.Assign(
      std::string_view(reinterpret_cast<const char*>(digits->Octets()), digits->Length()));
}

}  // namespace

void C3_OnROSE_invoke_ButtonInformation_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event =
      ButtonEventOf(message, dwSwitchID, PhysicalDeviceFeatureEvents1::buttonInformationCid);
  if (event.events == nullptr || event.phone == nullptr ||
      event.events->buttonInformation == nullptr) {
    return;
  }
  const ButtonInformationEvent& information = *event.events->buttonInformation;
  const DWORD code = FunctionCodeOf(information.extensions);
  const std::optional<DWORD> index = ButtonOf(information.button);
  // The table has kPhoneButtons entries; a button beyond them is not the phone's to report.
  if (!index || *index >= kPhoneButtons) return;
  PHONE_BUTTON_ENTRY& button = event.phone->Buttons[*index];
  button.dwFunction = code + kButtonFunctionBase;
  TakeAssociatedNumber(button, information.buttonAssociatedNumber);
  button.dwMode =
      button.szText.empty() ? tapi::PHONEBUTTONMODE_FEATURE : tapi::PHONEBUTTONMODE_CALL;
  button.bButtonInfoValid = 1;
  button.bButtonInfoReceived = 1;
  RaisePhoneEvent(*event.phone, tapi::PHONE_STATE, tapi::PHONESTATE_CAPSCHANGE);
}

void C3_OnROSE_invoke_ButtonPress_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event =
      ButtonEventOf(message, dwSwitchID, PhysicalDeviceFeatureEvents1::buttonPressCid);
  if (event.events == nullptr || event.phone == nullptr || event.events->buttonPress == nullptr)
    return;
  const ButtonPressEvent1& press = *event.events->buttonPress;
  const bool serviceMode = InServiceMode(press.extensions);
  const std::optional<DWORD> index = ButtonOf(press.button);
  if (!index) return;
  const char* modeName = "PHONEBUTTONMODE_LOCAL";
  DWORD mode = tapi::PHONEBUTTONMODE_LOCAL;
  if (!serviceMode && *index < kPhoneButtons) {
    mode = event.phone->Buttons[*index].dwMode;
    modeName = "dwButtonMode";
  } else if (!serviceMode) {
    mode = tapi::PHONEBUTTONMODE_DUMMY;
    modeName = "PHONEBUTTONMODE_DUMMY";
  }
  if (event.phone->bInitialQueryDone == 0) {
    DebugText(
        "\nXelt_3rd.TSP: C3_OnROSE_invoke_ButtonPress_Event, PHONE_BUTTON, %s, suspended "
        "due to bInitialPhoneQueryCompleted = FALSE\n\n",
        modeName);
    return;
  }
  RaisePhoneEvent(*event.phone, tapi::PHONE_BUTTON, *index, mode, tapi::PHONEBUTTONSTATE_DOWN);
}

}  // namespace korvane::provider
