// The handset's hookswitch, do-not-disturb, forwarding and the message-waiting lamp.
#include <cstdint>

#include "device_event_steps.h"
#include "korvane/gen/operations.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider_receive/device_event_handlers.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/device_requests.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// Reported as the handset gain while off hook. The event is read only for its on-hook flag, so the
// gain follows the hookswitch and not a measured value.
constexpr DWORD kFullGain = 0x7FFF;

// The forward mode of a forwarding type whose mode TAPI knows; every other type is UNKNOWN,
// switched on or off.
struct ForwardMode {
  std::int32_t forwardingType;
  DWORD mode;
};
// Searched from the front. A type without a row here falls through to UNKNOWN, so a new row
// changes what TAPI sees for that type.
constexpr ForwardMode kForwardModes[] = {
    {0, tapi::LINEFORWARDMODE_UNCOND},          // forwardImmediate
    {7, tapi::LINEFORWARDMODE_UNCONDINTERNAL},  // forwardImmInt
    {8, tapi::LINEFORWARDMODE_UNCONDEXTERNAL},  // forwardImmExt
};

// Type 7 gives UNCONDINTERNAL when switched on and 0 when switched off. For a type without a row,
// such as 3, the flag is not looked at and the result is UNKNOWN both times, so a stored mode
// other than 0 does not prove that forwarding is active.
DWORD ForwardModeOf(std::int32_t forwardingType, bool on) {
  for (const ForwardMode& known : kForwardModes) {
    if (known.forwardingType == forwardingType) return on ? known.mode : 0;
  }
  return tapi::LINEFORWARDMODE_UNKNOWN;
}

// Fixes the member pointer and the choice id of the logical family together, so a caller names
// only the event it wants. Family appears in no parameter and cannot be deduced, which is why
// callers spell it out.
template <typename Family>
DeviceEvent<Family> LogicalEventOf(const codec::CSTAMsg& message, DWORD dwSwitchID,
                                   std::int32_t which) {
  return DeviceEventOf(message, dwSwitchID, &EventSpecificInfo::logicalDeviceFeatureEvents,
                       EventSpecificInfo::logicalDeviceFeatureEventsCid, which);
}

// The same binding for the physical family, used by the hookswitch and message-waiting events.
template <typename Family>
DeviceEvent<Family> PhysicalEventOf(const codec::CSTAMsg& message, DWORD dwSwitchID,
                                    std::int32_t which) {
  return DeviceEventOf(message, dwSwitchID, &EventSpecificInfo::physicalDeviceFeatureEvents,
                       EventSpecificInfo::physicalDeviceFeatureEventsCid, which);
}

}  // namespace

void C3_OnROSE_invoke_Hookswitch_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event = PhysicalEventOf<PhysicalDeviceFeatureEvents1>(
      message, dwSwitchID, PhysicalDeviceFeatureEvents1::hookswitchCid);
  // The phone is tested as well because mode and gain are kept on it and not on the line.
  if (event.events == nullptr || event.phone == nullptr || event.events->hookswitch == nullptr)
    return;
  PHONE_STRUCTURE& phone = *event.phone;
  const bool onHook = static_cast<bool>(event.events->hookswitch->hookswitchOnHook);
  // Anything other than on hook is stored as MICSPEAKER. The field is written before the first
  // event is raised, which passes it on as its detail.
  phone.dwHandsetHookSwitchMode =
      onHook ? tapi::PHONEHOOKSWITCHMODE_ONHOOK : tapi::PHONEHOOKSWITCHMODE_MICSPEAKER;
  phone.dwHandsetGain = onHook ? 0 : kFullGain;
  RaisePhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HANDSETHOOKSWITCH,
                  phone.dwHandsetHookSwitchMode);
  RaisePhoneEvent(phone, tapi::PHONE_STATE, tapi::PHONESTATE_HANDSETGAIN);
}

void C3_OnROSE_invoke_DoNotDisturb_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event = LogicalEventOf<LogicalDeviceFeatureEvents1>(
      message, dwSwitchID, LogicalDeviceFeatureEvents1::doNotDisturbCid);
  if (event.events == nullptr || event.events->doNotDisturb == nullptr) return;
  // Events that are present are taken as proof that the line was found too; there is no separate
  // test.
  LINE_STRUCTURE& line = *event.line;
  line.bDoNotDisturb = static_cast<bool>(event.events->doNotDisturb->doNotDisturbOn) ? 1 : 0;
  // Do-not-disturb has no address state of its own here and is announced as a change of
  // forwarding.
  RaiseLineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_FORWARD);
}

void C3_OnROSE_invoke_Forward_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event = LogicalEventOf<LogicalDeviceFeatureEvents1>(
      message, dwSwitchID, LogicalDeviceFeatureEvents1::forwardingCid);
  if (event.events == nullptr || event.events->forwarding == nullptr) return;
  const ForwardingEvent& forwarding = *event.events->forwarding;
  // Without a type no mode can be chosen, so the stored state stays as it was and TAPI hears
  // nothing.
  if (forwarding.forwardingType == nullptr) return;
  LINE_STRUCTURE& line = *event.line;
  const bool on = static_cast<bool>(forwarding.forwardStatus);
  line.dwForwardState = ForwardModeOf(forwarding.forwardingType->Value(), on);
  // Cleared before the digits are looked at, so forwarding switched off, or on without usable
  // digits, does not keep the previous destination.
  line.szForwardDestination.Clear();
  if (const asn1::AsnOcts* digits = on ? DeviceDigits(forwarding.forwardTo) : nullptr) {
    // A cut number would name another device: a destination that does not fit stays empty.
    if (digits->Length() < kNumberSize) {
      // The octets are taken with their own length; no terminator is expected in them.
      line.szForwardDestination.Assign(
          std::string_view(reinterpret_cast<const char*>(digits->Octets()), digits->Length()));
    } else {
      DebugText(
          "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_invoke_Forward_Event, destination of %lu "
          "characters not stored\n\n",
          static_cast<DWORD>(digits->Length()));
    }
  }
  // Raised after mode and destination are both stored, and also when the destination was too long
  // to keep.
  RaiseLineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_FORWARD);
}

// This event can set bMessageWaiting but does not clear it. The query at the end goes out for on
// and off alike.
void C3_OnROSE_invoke_MessageWaiting_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event = PhysicalEventOf<PhysicalDeviceFeatureEvents1>(
      message, dwSwitchID, PhysicalDeviceFeatureEvents1::messageWaitingCid);
  if (event.events == nullptr || event.events->messageWaiting == nullptr) return;
  if (static_cast<bool>(event.events->messageWaiting->messageWaitingOn)) {
    event.line->bMessageWaiting = 1;
    RaiseLineEvent(*event.line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_MSGWAITON);
  }
  // The lamp switched off reaches TAPI through the indicator's answer only.
  SendStatusQuery(&C3_Send_CSTA_getMessageWaitingIndicator, CSTA3V6::kGetMessageWaitingIndicator,
                  event.iLine, dwSwitchID, 0, kLineRequest);
}

}  // namespace korvane::provider
