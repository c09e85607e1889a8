// Forwarding, do-not-disturb and message waiting; the phone's buttons, display, lamps,
// hookswitch, microphone and speaker; the capability and device information queries.
// Every station takes every setting and reports it back; settings raise their device
// feature event on the device's monitors.
#include <charconv>
#include <optional>

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

namespace {

using namespace CSTA3V6;

// The device a device request names: every one of them has its `device`.
template <class Argument>
bool DeviceOf(const asn1::AsnType* argument, std::string* device) {
  // A null argument or one of another type leaves the string untouched. Callers start with an
  // empty string, so empty comes to mean that no device could be read.
  const auto* typed = dynamic_cast<const Argument*>(argument);
  if (typed == nullptr) return false;
  *device = DialingNumberOf(typed->device);
  return true;
}

// Maps the operation to its argument type to read the device. The bool from DeviceOf is dropped on
// purpose: a mismatch, an unknown operation and an empty number all come out as an empty string,
// which the caller refuses.
std::string DeviceOfRequest(int operation, const asn1::AsnType* argument) {
  std::string device;
  switch (operation) {
    case CSTA3V6::kSetForwarding:
      DeviceOf<SetForwardingArgument>(argument, &device);
      break;
    case CSTA3V6::kGetForwarding:
      DeviceOf<GetForwardingArgument>(argument, &device);
      break;
    case CSTA3V6::kSetDoNotDisturb:
      DeviceOf<SetDoNotDisturbArgument>(argument, &device);
      break;
    case CSTA3V6::kGetDoNotDisturb:
      DeviceOf<GetDoNotDisturbArgument>(argument, &device);
      break;
    case CSTA3V6::kSetMessageWaitingIndicator:
      DeviceOf<SetMessageWaitingIndicatorArgument>(argument, &device);
      break;
    case CSTA3V6::kGetMessageWaitingIndicator:
      DeviceOf<GetMessageWaitingIndicatorArgument>(argument, &device);
      break;
    case CSTA3V6::kButtonPress:
      DeviceOf<ButtonPressArgument>(argument, &device);
      break;
    case CSTA3V6::kGetButtonInformation:
      DeviceOf<GetButtonInformationArgument>(argument, &device);
      break;
    case CSTA3V6::kSetDisplay:
      DeviceOf<SetDisplayArgument>(argument, &device);
      break;
    case CSTA3V6::kSetLampMode:
      DeviceOf<SetLampModeArgument>(argument, &device);
      break;
    case CSTA3V6::kGetHookswitchStatus:
      DeviceOf<GetHookswitchStatusArgument>(argument, &device);
      break;
    case CSTA3V6::kSetMicrophoneMute:
      DeviceOf<SetMicrophoneMuteArgument>(argument, &device);
      break;
    case CSTA3V6::kGetMicrophoneMute:
      DeviceOf<GetMicrophoneMuteArgument>(argument, &device);
      break;
    case CSTA3V6::kSetSpeakerMute:
      DeviceOf<SetSpeakerMuteArgument>(argument, &device);
      break;
    case CSTA3V6::kGetSpeakerMute:
      DeviceOf<GetSpeakerMuteArgument>(argument, &device);
      break;
    case CSTA3V6::kSetSpeakerVolume:
      DeviceOf<SetSpeakerVolumeArgument>(argument, &device);
      break;
    case CSTA3V6::kGetSpeakerVolume:
      DeviceOf<GetSpeakerVolumeArgument>(argument, &device);
      break;
    case CSTA3V6::kGetLogicalDeviceInformation:
      DeviceOf<GetLogicalDeviceInformationArgument>(argument, &device);
      break;
    case CSTA3V6::kGetPhysicalDeviceInformation:
      DeviceOf<GetPhysicalDeviceInformationArgument>(argument, &device);
      break;
    default:
      break;
  }
  return device;
}

// An operation listed here also needs a case in DeviceOfRequest, or it is refused for want of a
// device, and one in SetFeature that fills the event, which is dereferenced there without a check.
bool IsSetting(int operation) {
  switch (operation) {
    case CSTA3V6::kSetForwarding:
    case CSTA3V6::kSetDoNotDisturb:
    case CSTA3V6::kSetMessageWaitingIndicator:
    case CSTA3V6::kButtonPress:
    case CSTA3V6::kSetDisplay:
    case CSTA3V6::kSetLampMode:
    case CSTA3V6::kSetMicrophoneMute:
    case CSTA3V6::kSetSpeakerMute:
    case CSTA3V6::kSetSpeakerVolume:
      return true;
    default:
      return false;
  }
}

// An operation listed here also needs a case in DeviceOfRequest. In MakeFeatureQueryResult it
// needs its own case too, since the default there answers with the physical device information.
bool IsQuery(int operation) {
  switch (operation) {
    case CSTA3V6::kGetForwarding:
    case CSTA3V6::kGetDoNotDisturb:
    case CSTA3V6::kGetMessageWaitingIndicator:
    case CSTA3V6::kGetButtonInformation:
    case CSTA3V6::kGetHookswitchStatus:
    case CSTA3V6::kGetMicrophoneMute:
    case CSTA3V6::kGetSpeakerMute:
    case CSTA3V6::kGetSpeakerVolume:
    case CSTA3V6::kGetLogicalDeviceInformation:
    case CSTA3V6::kGetPhysicalDeviceInformation:
      return true;
    default:
      return false;
  }
}

// Copies by length, not up to a zero byte, so the text owns its bytes and may outlive the request.
std::string TextOf(const asn1::AsnOcts& octets) {
  return {reinterpret_cast<const char*>(octets.Octets()), octets.Length()};
}

}  // namespace

// Sorts a request into capabilities, setting or query. False means the operation is not one of
// these and nothing was sent; true means it was handled here, even if the reply was an error.
bool CallControlHandler::AnswerDeviceFeature(const Request& request) {
  // Comes before the device check because this answer is about the switch as a whole and reads no
  // device.
  if (request.operation == CSTA3V6::kGetSwitchingFunctionCapabilities) {
    request.link.Send(
        MakeSwitchingCapabilitiesResult(request.invokeId, request.link.behaviour().calls));
    return true;
  }
  if (!IsSetting(request.operation) && !IsQuery(request.operation)) return false;
  const std::string device = DeviceOfRequest(request.operation, request.argument);
  // Past this point the device is not empty, which also proves that the argument has the type
  // belonging to the operation. The reference casts in SetFeature rely on that, since a wrong type
  // would make them throw.
  if (device.empty()) {
    request.link.Send(MakeError(request.invokeId, UniversalFailure::operationCid,
                                OperationErrors::invalidDeviceID));
    return true;
  }
  if (IsSetting(request.operation)) {
    SetFeature(request, device);
  } else {
    GetFeature(request, device);
  }
  return true;
}

// Stores the new value, confirms it, then reports it to the monitors. The entry for the device is
// created on its first setting, so no station has to be registered beforehand.
void CallControlHandler::SetFeature(const Request& request, const std::string& device) {
  PbxLink& link = request.link;
  DeviceFeatures& features = features_[device];
  // Filled by the case that runs and sent only after the result. A case that returns early has
  // sent its own error and raises no event.
  std::optional<FeatureEvent> event;
  switch (request.operation) {
    case CSTA3V6::kSetForwarding: {
      const auto& a = dynamic_cast<const SetForwardingArgument&>(*request.argument);
      features.forwarding = static_cast<bool>(a.activateForward);
      // The type is optional in the request; 0 is stored when it is left out, so a type from an
      // earlier request does not linger.
      features.forwardingType = a.forwardingType ? static_cast<std::int32_t>(*a.forwardingType) : 0;
      // Switching forwarding off also clears the target, so an old number is not kept beside an
      // inactive state.
      features.forwardTo = features.forwarding ? DialingNumberOf(a.forwardDN) : std::string();
      if (features.forwarding && features.forwardTo.empty()) {
        link.Send(MakeError(request.invokeId, UniversalFailure::operationCid,
                            OperationErrors::invalidForwardingDestination));
        // Forwarding is turned off again before leaving, so the stored state never says active
        // with an empty target. The event builder and the query both read the target whenever
        // forwarding is active.
        features.forwarding = false;
        return;
      }
      event = FeatureEvent{FeatureEvent::kForwarding};
      break;
    }
    case CSTA3V6::kSetDoNotDisturb:
      features.doNotDisturb = static_cast<bool>(
          dynamic_cast<const SetDoNotDisturbArgument&>(*request.argument).doNotDisturbOn);
      event = FeatureEvent{FeatureEvent::kDoNotDisturb};
      break;
    case CSTA3V6::kSetMessageWaitingIndicator:
      features.messageWaiting = static_cast<bool>(
          dynamic_cast<const SetMessageWaitingIndicatorArgument&>(*request.argument)
              .messageWaitingOn);
      event = FeatureEvent{FeatureEvent::kMessageWaiting};
      break;
    case CSTA3V6::kButtonPress:
      // A press changes no stored feature. The button's text travels in the event alone, and
      // PhysicalFamily takes it from the event's name.
      event =
          FeatureEvent{FeatureEvent::kButtonPress,
                       TextOf(dynamic_cast<const ButtonPressArgument&>(*request.argument).button)};
      break;
    case CSTA3V6::kSetDisplay:
      features.display =
          TextOf(dynamic_cast<const SetDisplayArgument&>(*request.argument).contentsOfDisplay);
      event = FeatureEvent{FeatureEvent::kDisplayUpdated, features.display};
      break;
    case CSTA3V6::kSetLampMode: {
      const auto& a = dynamic_cast<const SetLampModeArgument&>(*request.argument);
      // The mode must be stored under the same text that the event carries as its name, because
      // PhysicalFamily looks it up with lamps.at, which throws for a missing key. Setting a lamp
      // again overwrites its mode.
      features.lamps[TextOf(a.lamp)] = static_cast<std::int32_t>(a.lampMode);
      event = FeatureEvent{FeatureEvent::kLampMode, TextOf(a.lamp)};
      break;
    }
    case CSTA3V6::kSetMicrophoneMute:
      features.microphoneMute = static_cast<bool>(
          dynamic_cast<const SetMicrophoneMuteArgument&>(*request.argument).microphoneMuteOn);
      event = FeatureEvent{FeatureEvent::kMicrophoneMute};
      break;
    case CSTA3V6::kSetSpeakerMute:
      features.speakerMute = static_cast<bool>(
          dynamic_cast<const SetSpeakerMuteArgument&>(*request.argument).speakerMuteOn);
      event = FeatureEvent{FeatureEvent::kSpeakerMute};
      break;
    case CSTA3V6::kSetSpeakerVolume: {
      const auto& a = dynamic_cast<const SetSpeakerVolumeArgument&>(*request.argument);
      // Only an absolute volume is stored. With another choice the old value stays, yet the
      // request is confirmed and the event reports that old value.
      if (a.speakerVolume != nullptr && a.speakerVolume->choiceId == Volume::volAbsCid &&
          a.speakerVolume->volAbs != nullptr) {
        features.speakerVolume = static_cast<std::int32_t>(*a.speakerVolume->volAbs);
      }
      event = FeatureEvent{FeatureEvent::kSpeakerVolume};
      break;
    }
    default:
      break;
  }
  // The result goes out before the events, so the requester has its confirmation before it hears
  // of the change as a monitor.
  link.Send(MakeNoDataResult(request.invokeId, request.operation));
  event->device = device;
  // Each monitor gets its own message with a fresh invoke id and its own cross reference. Two
  // monitors on the device mean two events; with none, only the result is sent.
  model_.ForEachMonitorOf(device, [&](const CrossRef& crossRef) {
    link.Send(MakeFeatureEvent(link.NextInvokeId(), crossRef, *event, features));
  });
}

// Answers from the stored features, except that a button query naming one button is checked and
// answered on its own.
void CallControlHandler::GetFeature(const Request& request, const std::string& device) {
  // The cast gives null for the other queries, so they skip this block. A button query without a
  // button skips it too and gets the full list below.
  const auto* buttons = dynamic_cast<const GetButtonInformationArgument*>(request.argument);
  if (buttons != nullptr && buttons->button != nullptr) {
    const std::string button = TextOf(*buttons->button);
    const int buttonCount = request.link.behaviour().calls.buttons;
    int number = 0;
    // The whole text must be a decimal number from 1 to buttonCount. With 12 buttons, "12" passes,
    // while "13", "0", "3a" and an empty text are refused. Comparing end with the end of the text
    // is what catches "3a", since from_chars alone would stop after the 3 and report success.
    const auto [end, error] = std::from_chars(button.data(), button.data() + button.size(), number);
    if (error != std::errc() || end != button.data() + button.size() || number < 1 ||
        number > buttonCount) {
      request.link.Send(MakeError(request.invokeId, UniversalFailure::operationCid,
                                  OperationErrors::invalidButtonIdentifier));
    } else {
      request.link.Send(MakeButtonInformationResult(request.invokeId, button));
    }
    return;
  }
  // Indexing creates an entry with default values for a device that was never set, so a query on a
  // fresh station is answered and not refused.
  request.link.Send(MakeFeatureQueryResult(request.invokeId, request.operation, features_[device],
                                           request.link.behaviour().calls));
}

}  // namespace korvane::pbx_node_sim
