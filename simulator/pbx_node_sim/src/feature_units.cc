// The device feature events and query results of units.h.
#include "korvane/codec_units/csta_units.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

namespace {

// The new number is handed over to the subject, so callers here do not free it.
void SetSubject(SubjectDeviceID& subject, std::string_view device) {
  subject.set_allocated_deviceIdentifier(csta::NewDialingNumber(device));
}

// The length is passed explicitly because a string_view need not end in a zero byte.
void SetText(asn1::AsnOcts& octets, std::string_view text) {
  octets.Init(text.data(), text.size());
}

// The auditory apparatus and hookswitch every station has: its handset.
constexpr std::string_view kHandset = "1";

// Handles forwarding, and treats any other kind as do-not-disturb. MakeFeatureEvent must therefore
// send only these two kinds here.
void LogicalEvent(LogicalDeviceFeatureEvents1& family, const FeatureEvent& event,
                  const DeviceFeatures& f) {
  if (event.kind == FeatureEvent::kForwarding) {
    ForwardingEvent& forwarding = family.mutable_forwarding();
    SetSubject(forwarding.mutable_device(), event.device);
    forwarding.set_forwardingType(ForwardingType(f.forwardingType));
    forwarding.forwardStatus = f.forwarding;
    // The target is added only while forwarding is active; when it is off the stored target is
    // empty and the field is left out. The type is reported in both cases.
    if (f.forwarding) forwarding.set_allocated_forwardTo(csta::NewDialingNumber(f.forwardTo));
  } else {
    DoNotDisturbEvent& doNotDisturb = family.mutable_doNotDisturb();
    SetSubject(doNotDisturb.mutable_device(), event.device);
    doNotDisturb.doNotDisturbOn = f.doNotDisturb;
  }
}

// Fills the one member of the family that matches the kind. Most values come from the features as
// they stand after the setting; button and lamp names come from the event, since the features do
// not record which one was touched.
void PhysicalFamily(PhysicalDeviceFeatureEvents1& family, const FeatureEvent& event,
                    const DeviceFeatures& f) {
  switch (event.kind) {
    case FeatureEvent::kMessageWaiting: {
      MessageWaitingEvent& messageWaiting = family.mutable_messageWaiting();
      SetSubject(messageWaiting.mutable_targetDevice(), event.device);
      messageWaiting.messageWaitingOn = f.messageWaiting;
      break;
    }
    case FeatureEvent::kButtonPress: {
      ButtonPressEvent1& buttonPress = family.mutable_buttonPress();
      SetSubject(buttonPress.mutable_device(), event.device);
      SetText(buttonPress.button, event.name);
      break;
    }
    case FeatureEvent::kDisplayUpdated: {
      DisplayUpdatedEvent& displayUpdated = family.mutable_displayUpdated();
      SetSubject(displayUpdated.mutable_device(), event.device);
      // The reported size is fixed at 2 rows of 24 columns, 48 characters, and does not follow the
      // length of the text.
      displayUpdated.logicalRows = 2;
      displayUpdated.logicalColumns = 24;
      SetText(displayUpdated.contentsOfDisplay, f.display);
      break;
    }
    case FeatureEvent::kLampMode: {
      LampModeEvent& lampMode = family.mutable_lampMode();
      SetSubject(lampMode.mutable_device(), event.device);
      SetText(lampMode.lamp, event.name);
      // Throws if the lamp is unknown, so the mode has to be stored before the event is built, as
      // SetFeature does.
      lampMode.lampMode = f.lamps.at(event.name);
      break;
    }
    case FeatureEvent::kMicrophoneMute: {
      MicrophoneMuteEvent& microphoneMute = family.mutable_microphoneMute();
      SetSubject(microphoneMute.mutable_invokingDevice(), event.device);
      SetText(microphoneMute.auditoryApparatus, kHandset);
      microphoneMute.microphoneMuteOn = f.microphoneMute;
      break;
    }
    case FeatureEvent::kSpeakerMute: {
      SpeakerMuteEvent& speakerMute = family.mutable_speakerMute();
      SetSubject(speakerMute.mutable_invokingDevice(), event.device);
      SetText(speakerMute.auditoryApparatus, kHandset);
      speakerMute.speakerMuteOn = f.speakerMute;
      break;
    }
    // Speaker volume is the fallback, so a new physical kind needs its own case or it would be
    // sent as a volume event.
    default: {
      SpeakerVolumeEvent& speakerVolume = family.mutable_speakerVolume();
      SetSubject(speakerVolume.mutable_invokingDevice(), event.device);
      SetText(speakerVolume.auditoryApparatus, kHandset);
      speakerVolume.mutable_speakerVolume().set_volAbs(f.speakerVolume);
      break;
    }
  }
}

template <class Result, class Entry>
Entry* OneEntry(Result* result, asn1::AsnList<Entry> Result::*list) {
  // Appends a single entry to whichever list the member pointer selects and returns it, so the
  // caller sets just the value that differs. The entry belongs to the list.
  Entry* entry = (result->*list).Append();
  // Decided at compile time: entry types that have an auditoryApparatus get the handset's id, and
  // for types without one the line disappears.
  if constexpr (requires { entry->auditoryApparatus; }) SetText(entry->auditoryApparatus, kHandset);
  return entry;
}

// The answer is the same for every device, since each one is presented as a station with a
// physical element.
asn1::AsnType* LogicalInformation() {
  auto* result = new GetLogicalDeviceInformationResult;
  result->set_deviceCategory(DeviceCategory(DeviceCategory::station));
  result->hasPhysicalElement = true;
  result->appearanceAddressable = false;
  result->appearanceType = AppearanceType::basicStandard;
  return result;
}

// Model name and button count come from the configured behaviour, so they are the same for every
// station of the link, whatever was set on the device.
asn1::AsnType* PhysicalInformation(const CallBehaviour& behaviour) {
  auto* result = new GetPhysicalDeviceInformationResult;
  result->set_deviceCategory(DeviceCategory(DeviceCategory::station));
  result->hasLogicalElement = true;
  result->mutable_deviceModelName().Init(behaviour.deviceModelName.data(),
                                         behaviour.deviceModelName.size(), true);
  result->set_maxButtons(behaviour.buttons);
  // One lamp per button: with 12 buttons configured, 12 lamps are reported as well.
  result->set_maxLamps(behaviour.buttons);
  result->set_maxDisplays(1);
  return result;
}

asn1::AsnType* ButtonInformation(const CallBehaviour& behaviour) {
  auto* result = new GetButtonInformationResult;
  // Buttons are numbered from 1, the same range that GetFeature accepts for a single button. With
  // 3 configured the list is "1", "2", "3"; with 0 it stays empty.
  for (int button = 1; button <= behaviour.buttons; ++button) {
    SetText(result->buttonList.Append()->button, std::to_string(button));
  }
  return result;
}

}  // namespace

// Wraps a feature change in an event report for one monitor, named by its cross reference. The
// features must already hold the new value, because the event itself carries only kind, device and
// name.
CSTAMsg MakeFeatureEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                         const FeatureEvent& event, const DeviceFeatures& features) {
  auto* argument = new CSTAEventReportArgument;
  argument->crossRefIdentifier.Init(reinterpret_cast<const char*>(crossRef.data()),
                                    crossRef.size());
  EventSpecificInfo& info = argument->mutable_eventSpecificInfo();
  // The two logical kinds are picked out here and everything else goes to the physical family. A
  // new logical kind has to be added to this test and to LogicalEvent.
  if (event.kind == FeatureEvent::kForwarding || event.kind == FeatureEvent::kDoNotDisturb) {
    LogicalEvent(info.mutable_logicalDeviceFeatureEvents(), event, features);
  } else {
    PhysicalFamily(info.mutable_physicalDeviceFeatureEvents(), event, features);
  }
  return codec::units::Invoke(invokeId, CSTA3V6::kCSTAEventReport, argument);
}

// Builds the result that matches the operation and passes the allocated object to MakeResult. The
// operation is expected to be one that IsQuery accepts, as no error is produced here.
CSTAMsg MakeFeatureQueryResult(std::int32_t invokeId, int operation, const DeviceFeatures& f,
                               const CallBehaviour& behaviour) {
  asn1::AsnType* result = nullptr;
  switch (operation) {
    case CSTA3V6::kGetForwarding: {
      auto* forwarding = new GetForwardingResult;
      // One entry is returned even when forwarding is off, with a false status and no number, so
      // the client can tell inactive from absent.
      ForwardListSeq* entry = forwarding->forwardingList.Append();
      entry->set_forwardingType(ForwardingType(f.forwardingType));
      entry->forwardStatus = f.forwarding;
      if (f.forwarding) entry->set_allocated_forwardDN(csta::NewDialingNumber(f.forwardTo));
      result = forwarding;
      break;
    }
    case CSTA3V6::kGetDoNotDisturb: {
      auto* dnd = new GetDoNotDisturbResult;
      dnd->doNotDisturbOn = f.doNotDisturb;
      result = dnd;
      break;
    }
    case CSTA3V6::kGetMessageWaitingIndicator: {
      auto* mwi = new GetMessageWaitingIndicatorResult;
      mwi->messageWaitingOn = f.messageWaiting;
      result = mwi;
      break;
    }
    case CSTA3V6::kGetHookswitchStatus: {
      auto* hook = new GetHookswitchStatusResult;
      HookswitchStatusListSeq* entry = hook->hookswitchStatusList.Append();
      SetText(entry->hookswitch, kHandset);
      // None of the settings in SetFeature changes onHook, so this query does not follow from a
      // device feature request.
      entry->hookswitchOnHook = f.onHook;
      result = hook;
      break;
    }
    case CSTA3V6::kGetMicrophoneMute: {
      auto* mute = new GetMicrophoneMuteResult;
      // The member pointer tells OneEntry which list to fill; the assignment then sets the mute
      // flag on the entry it returns.
      OneEntry(mute, &GetMicrophoneMuteResult::microphoneMuteList)->microphoneMuteOn =
          f.microphoneMute;
      result = mute;
      break;
    }
    case CSTA3V6::kGetSpeakerMute: {
      auto* mute = new GetSpeakerMuteResult;
      OneEntry(mute, &GetSpeakerMuteResult::speakerMuteList)->speakerMuteOn = f.speakerMute;
      result = mute;
      break;
    }
    case CSTA3V6::kGetSpeakerVolume: {
      auto* volume = new GetSpeakerVolumeResult;
      OneEntry(volume, &GetSpeakerVolumeResult::speakerVolumeList)
          ->set_speakerVolAbs(f.speakerVolume);
      result = volume;
      break;
    }
    case CSTA3V6::kGetButtonInformation:
      result = ButtonInformation(behaviour);
      break;
    case CSTA3V6::kGetLogicalDeviceInformation:
      result = LogicalInformation();
      break;
    // Stands for the physical device information, the one query without a case of its own. Any
    // other operation that reached this point would get the same answer.
    default:
      result = PhysicalInformation(behaviour);
      break;
  }
  return MakeResult(invokeId, operation, result);
}

// Echoes the button text as it was asked for and does not check it; GetFeature has already
// compared it with the configured range.
CSTAMsg MakeButtonInformationResult(std::int32_t invokeId, std::string_view button) {
  auto* result = new GetButtonInformationResult;
  SetText(result->buttonList.Append()->button, button);
  return MakeResult(invokeId, CSTA3V6::kGetButtonInformation, result);
}

// Describes the switch from its configured names and a fixed set of capabilities, using no device
// state, so it can be answered before any device is known.
CSTAMsg MakeSwitchingCapabilitiesResult(std::int32_t invokeId, const CallBehaviour& behaviour) {
  auto* result = new GetSwitchingFunctionCapsResult;
  SetText(result->switchingSubDomainName, behaviour.switchingSubDomainName);
  SetText(result->manufacturerName, behaviour.manufacturerName);
  // The bit strings name what is offered: a bit that is not set here is not claimed, so each new
  // capability needs its own SetBit.
  result->profiles.SetBit(Profiles::basicTelephonyProfile);
  result->deviceIDFormat.SetBit(DeviceIDFormat::deviceNumber);
  result->swAppearanceAddressability.SetBit(SwAppearanceAddressability::nonAddressable);
  result->swAppearanceTypes.SetBit(SwAppearanceTypes::basicStandard);
  result->ignoreUnsupportedParameters = IgnoreUnsupportedParameters::ignoreParameters;
  result->connectionView = ConnectionView::fixed;
  // The returned reference is dropped on purpose; the call is made so that the member is present
  // in the result, with nothing filled in.
  result->mutable_maxLengthParameters();
  return MakeResult(invokeId, CSTA3V6::kGetSwitchingFunctionCapabilities, result);
}

}  // namespace korvane::pbx_node_sim
