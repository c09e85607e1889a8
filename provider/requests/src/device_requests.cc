/*
 * Builds the arguments of CSTA device, monitor and escape requests and hands them to the request
 * sender. A request takes one path: its argument is allocated in a unique_ptr, filled, and moved
 * to the sender together with its operation code. The sender's result is returned unchanged, an
 * invoke ID or 0 when the unit was refused. Requests that need just a device share SendForDevice,
 * and many with further fields start from ForDevice. No state is kept here and no answer is
 * awaited.
 */
#include "korvane/provider_requests/device_requests.h"

#include <memory>

#include "korvane/gen/operations.h"
#include "korvane/provider_requests/csta_ids.h"
#include "korvane/provider_requests/monitor_filter.h"
#include "korvane/provider_requests/private_data.h"
#include "korvane/provider_requests/request_sender.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// The auditory apparatus the mute setters name.
constexpr std::uint8_t kHandsetApparatus = 0x01;

// An argument whose `device` is the station's.
template <typename Argument>
std::unique_ptr<Argument> ForDevice(const char* device) {
  auto argument = std::make_unique<Argument>();
  // The new identifier is attached at once, so it is freed with the argument tree.
  argument->device = C3_NewDeviceID(device);
  return argument;
}

// Serves requests in which nothing but the device is set. The operation is a plain number, so the
// compiler does not check that it belongs to the Argument type; each caller has to pair them
// correctly.
template <typename Argument>
DWORD SendForDevice(std::int32_t operation, const char* device, DWORD dwSwitchID) {
  return SendCstaRequest(operation, ForDevice<Argument>(device), dwSwitchID);
}

}  // namespace

// The heartbeat message has no argument field of its own. HeartbeatOnPayload makes its octets and
// they travel as raw private data inside an Escape request.
DWORD C3_Send_CSTA_Escape_MAINT(std::uint16_t repetitionTime, DWORD dwSwitchID) {
  auto argument = std::make_unique<EscapeArgument>();
  argument->privateData = NewRawPrivateData(HeartbeatOnPayload(repetitionTime)).release();
  return SendCstaRequest(kEscape, std::move(argument), dwSwitchID);
}

// The monitored object is the device alternative. Later filter changes and stops name the monitor
// by its cross reference and not by the device, so the caller needs that identifier to manage the
// monitor.
DWORD C3_Send_CSTA_Monitor_start(const char* device, const MonitorFilterRecord& filter,
                                 DWORD dwSwitchID) {
  auto argument = std::make_unique<MonitorStartArgument>();
  argument->mutable_monitorObject().set_allocated_deviceObject(C3_NewDeviceID(device));
  argument->requestedMonitorFilter = NewMonitorFilter(filter).release();
  return SendCstaRequest(kMonitorStart, std::move(argument), dwSwitchID);
}

// Sends a whole filter and not a difference: NewMonitorFilter fills all eight members. The caller
// must therefore pass the events to keep along with the ones that change.
DWORD C3_Send_CSTA_change_MonitorFilter(const CstaIdentifier* crossRefID,
                                        const MonitorFilterRecord& filter, DWORD dwSwitchID) {
  auto argument = std::make_unique<ChangeMonitorFilterArgument>();
  argument->crossRefIdentifier.Assign(crossRefID);
  argument->requestedFilterList = NewMonitorFilter(filter).release();
  return SendCstaRequest(kChangeMonitorFilter, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_Monitor_stop(const CstaIdentifier* crossRefID, DWORD dwSwitchID) {
  auto argument = std::make_unique<MonitorStopArgument>();
  argument->crossRefIdentifier.Assign(crossRefID);
  return SendCstaRequest(kMonitorStop, std::move(argument), dwSwitchID);
}

// Carries the same argument as C3_Send_CSTA_Monitor_stop but goes out through the clean-up path of
// the switch's connector. It can therefore also return 0 for a switch ID out of range or when too
// many clean-up units wait already.
DWORD C3_Send_CSTA_Monitor_stop_cleanup(const CstaIdentifier* crossRefID, DWORD dwSwitchID) {
  auto argument = std::make_unique<MonitorStopArgument>();
  argument->crossRefIdentifier.Assign(crossRefID);
  return SendCleanupRequest(kMonitorStop, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_Snapshot_device(const char* device, DWORD dwSwitchID) {
  auto argument = std::make_unique<SnapshotDeviceArgument>();
  // The device belongs in snapshotObject here, so ForDevice, which fills a member named device,
  // does not apply.
  argument->snapshotObject = C3_NewDeviceID(device);
  return SendCstaRequest(kSnapshotDevice, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_getLogicalDeviceInformation(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetLogicalDeviceInformationArgument>(kGetLogicalDeviceInformation, device,
                                                            dwSwitchID);
}

DWORD C3_Send_CSTA_getPhysicalDeviceInformation(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetPhysicalDeviceInformationArgument>(kGetPhysicalDeviceInformation, device,
                                                             dwSwitchID);
}

DWORD C3_Send_CSTA_getSwitchingFunctionCapabilities(DWORD dwSwitchID) {
  auto argument = std::make_unique<GetSwitchingFunctionCapsArgument>();
  // This request concerns the switch and no single device, so the argument just selects its noData
  // alternative.
  argument->mutable_noData();
  return SendCstaRequest(kGetSwitchingFunctionCapabilities, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_Button_press(const char* device, const CstaIdentifier* button,
                                DWORD dwSwitchID) {
  auto argument = ForDevice<ButtonPressArgument>(device);
  argument->button.Assign(button);
  return SendCstaRequest(kButtonPress, std::move(argument), dwSwitchID);
}

// Uses the same argument type and operation as the single-button request; leaving the button unset
// is what makes it cover all buttons.
DWORD C3_Send_CSTA_getButtonInformation_allButtons(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetButtonInformationArgument>(kGetButtonInformation, device, dwSwitchID);
}

DWORD C3_Send_CSTA_getButtonInformation_singleButton(const char* device,
                                                     const CstaIdentifier* button,
                                                     DWORD dwSwitchID) {
  auto argument = ForDevice<GetButtonInformationArgument>(device);
  argument->mutable_button().Assign(button);
  privdata::ExtendedRequest request;
  // The single-button form also asks for extended button information. The flag is no standard
  // field, so it is wrapped in a private data element and sent in the extensions.
  request.SetBit(privdata::ExtendedRequest::ExtendedButtonInfoFlag);
  privdata::OfficePrivateDataElement element;
  element.Set<privdata::OfficePrivateDataElement::PrivExtendedRequestCid>(request);
  // The extensions have to exist before the next line dereferences them.
  argument->mutable_extensions();
  AppendPrivateData(*argument->extensions, NewElementPrivateData(std::move(element)));
  return SendCstaRequest(kGetButtonInformation, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_getHookswitchStatus(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetHookswitchStatusArgument>(kGetHookswitchStatus, device, dwSwitchID);
}

DWORD C3_Send_CSTA_getMessageWaitingIndicator(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetMessageWaitingIndicatorArgument>(kGetMessageWaitingIndicator, device,
                                                           dwSwitchID);
}

DWORD C3_Send_CSTA_getMicrophoneMute(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetMicrophoneMuteArgument>(kGetMicrophoneMute, device, dwSwitchID);
}

DWORD C3_Send_CSTA_getSpeakerMute(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetSpeakerMuteArgument>(kGetSpeakerMute, device, dwSwitchID);
}

DWORD C3_Send_CSTA_getSpeakerVolume(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetSpeakerVolumeArgument>(kGetSpeakerVolume, device, dwSwitchID);
}

DWORD C3_Send_CSTA_setDisplay(const char* device, const std::uint8_t* display, DWORD count,
                              DWORD dwSwitchID) {
  auto argument = ForDevice<SetDisplayArgument>(device);
  // The count matters only with a non-null display. With null, the contents stay as constructed
  // and the request is still sent.
  if (display != nullptr) argument->contentsOfDisplay.Assign(display, count);
  return SendCstaRequest(kSetDisplay, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_setLampMode(const char* device, const CstaIdentifier* lamp,
                               std::int32_t lampMode, DWORD dwSwitchID) {
  auto argument = ForDevice<SetLampModeArgument>(device);
  argument->lamp.Assign(lamp);
  argument->lampMode = lampMode;
  return SendCstaRequest(kSetLampMode, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_setMessageWaitingIndicator(const char* device, DWORD flag, DWORD dwSwitchID) {
  auto argument = ForDevice<SetMessageWaitingIndicatorArgument>(device);
  // Any non-zero flag switches the indicator on: 0 gives false, while 1 and 2 both give true.
  argument->messageWaitingOn = flag != 0;
  return SendCstaRequest(kSetMessageWaitingIndicator, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_setMicrophoneMute(const char* device, bool mute, DWORD dwSwitchID) {
  auto argument = ForDevice<SetMicrophoneMuteArgument>(device);
  // The apparatus is always the single handset octet, so a caller cannot pick another one here as
  // it can in C3_Send_CSTA_setSpeakerVolume.
  argument->auditoryApparatus.Assign(&kHandsetApparatus, 1);
  argument->microphoneMuteOn = mute;
  return SendCstaRequest(kSetMicrophoneMute, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_setSpeakerMute(const char* device, bool mute, DWORD dwSwitchID) {
  auto argument = ForDevice<SetSpeakerMuteArgument>(device);
  argument->auditoryApparatus.Assign(&kHandsetApparatus, 1);
  argument->speakerMuteOn = mute;
  return SendCstaRequest(kSetSpeakerMute, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_setSpeakerVolume(const char* device, const CstaIdentifier* auditoryApparatus,
                                    std::int32_t volume, DWORD dwSwitchID) {
  auto argument = ForDevice<SetSpeakerVolumeArgument>(device);
  argument->auditoryApparatus.Assign(auditoryApparatus);
  // The volume goes out as an absolute value, not as a step up or down, and its range is not
  // checked here.
  argument->mutable_speakerVolume().set_volAbs(volume);
  return SendCstaRequest(kSetSpeakerVolume, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_getDoNotDisturb(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetDoNotDisturbArgument>(kGetDoNotDisturb, device, dwSwitchID);
}

DWORD C3_Send_CSTA_getForwarding(const char* device, DWORD dwSwitchID) {
  return SendForDevice<GetForwardingArgument>(kGetForwarding, device, dwSwitchID);
}

DWORD C3_Send_CSTA_setDoNotDisturb(const char* device, DWORD flag, DWORD dwSwitchID) {
  auto argument = ForDevice<SetDoNotDisturbArgument>(device);
  // As with message waiting, only 0 means off.
  argument->doNotDisturbOn = flag != 0;
  return SendCstaRequest(kSetDoNotDisturb, std::move(argument), dwSwitchID);
}

DWORD C3_Send_CSTA_setForwarding(const char* device, const char* forwardTo,
                                 std::int32_t forwardingType, bool activate, DWORD dwSwitchID) {
  auto argument = ForDevice<SetForwardingArgument>(device);
  // The number is converted without a check, so the caller has to pass a value that ForwardingType
  // defines.
  argument->set_forwardingType(ForwardingType(forwardingType));
  argument->activateForward = activate;
  // A null or empty target leaves forwardDN out of the request. Without the test, C3_NewDeviceID
  // would attach an identifier built from an empty number, which is not the same as sending none.
  if (forwardTo != nullptr && forwardTo[0] != '\0') argument->forwardDN = C3_NewDeviceID(forwardTo);
  return SendCstaRequest(kSetForwarding, std::move(argument), dwSwitchID);
}

}  // namespace korvane::provider
