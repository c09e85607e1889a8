// The device feature events and query results of units.h.
#include "korvane/codec_units/csta_units.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

namespace {

SubjectDeviceID* Subject(std::string_view device) {
  auto* subject = new SubjectDeviceID;
  subject->choiceId = SubjectDeviceID::deviceIdentifierCid;
  subject->deviceIdentifier = csta::NewDialingNumber(device);
  return subject;
}

void SetText(asn1::AsnOcts& octets, std::string_view text) {
  octets.Init(text.data(), text.size());
}

// The auditory apparatus and hookswitch every station has: its handset.
constexpr std::string_view kHandset = "1";

EventSpecificInfo* LogicalEvent(const FeatureEvent& event, const DeviceFeatures& f) {
  auto* family = new LogicalDeviceFeatureEvents1;
  if (event.kind == FeatureEvent::kForwarding) {
    family->choiceId = LogicalDeviceFeatureEvents1::forwardingCid;
    auto* forwarding = family->forwarding = new ForwardingEvent;
    forwarding->device = Subject(event.device);
    forwarding->forwardingType = new ForwardingType(f.forwardingType);
    forwarding->forwardStatus = f.forwarding;
    if (f.forwarding) forwarding->forwardTo = csta::NewDialingNumber(f.forwardTo);
  } else {
    family->choiceId = LogicalDeviceFeatureEvents1::doNotDisturbCid;
    family->doNotDisturb = new DoNotDisturbEvent;
    family->doNotDisturb->device = Subject(event.device);
    family->doNotDisturb->doNotDisturbOn = f.doNotDisturb;
  }
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::logicalDeviceFeatureEventsCid;
  info->logicalDeviceFeatureEvents = family;
  return info;
}

PhysicalDeviceFeatureEvents1* PhysicalFamily(const FeatureEvent& event, const DeviceFeatures& f) {
  using Family = PhysicalDeviceFeatureEvents1;
  auto* family = new Family;
  switch (event.kind) {
    case FeatureEvent::kMessageWaiting:
      family->choiceId = Family::messageWaitingCid;
      family->messageWaiting = new MessageWaitingEvent;
      family->messageWaiting->targetDevice = Subject(event.device);
      family->messageWaiting->messageWaitingOn = f.messageWaiting;
      break;
    case FeatureEvent::kButtonPress:
      family->choiceId = Family::buttonPressCid;
      family->buttonPress = new ButtonPressEvent1;
      family->buttonPress->device = Subject(event.device);
      SetText(family->buttonPress->button, event.name);
      break;
    case FeatureEvent::kDisplayUpdated:
      family->choiceId = Family::displayUpdatedCid;
      family->displayUpdated = new DisplayUpdatedEvent;
      family->displayUpdated->device = Subject(event.device);
      family->displayUpdated->logicalRows = 2;
      family->displayUpdated->logicalColumns = 24;
      SetText(family->displayUpdated->contentsOfDisplay, f.display);
      break;
    case FeatureEvent::kLampMode:
      family->choiceId = Family::lampModeCid;
      family->lampMode = new LampModeEvent;
      family->lampMode->device = Subject(event.device);
      SetText(family->lampMode->lamp, event.name);
      family->lampMode->lampMode = f.lamps.at(event.name);
      break;
    case FeatureEvent::kMicrophoneMute:
      family->choiceId = Family::microphoneMuteCid;
      family->microphoneMute = new MicrophoneMuteEvent;
      family->microphoneMute->invokingDevice = Subject(event.device);
      SetText(family->microphoneMute->auditoryApparatus, kHandset);
      family->microphoneMute->microphoneMuteOn = f.microphoneMute;
      break;
    case FeatureEvent::kSpeakerMute:
      family->choiceId = Family::speakerMuteCid;
      family->speakerMute = new SpeakerMuteEvent;
      family->speakerMute->invokingDevice = Subject(event.device);
      SetText(family->speakerMute->auditoryApparatus, kHandset);
      family->speakerMute->speakerMuteOn = f.speakerMute;
      break;
    default:
      family->choiceId = Family::speakerVolumeCid;
      family->speakerVolume = new SpeakerVolumeEvent;
      family->speakerVolume->invokingDevice = Subject(event.device);
      SetText(family->speakerVolume->auditoryApparatus, kHandset);
      family->speakerVolume->speakerVolume = new Volume;
      family->speakerVolume->speakerVolume->volAbs = new AsnInt(f.speakerVolume);
      break;
  }
  return family;
}

template <class Result, class Entry>
Entry* OneEntry(Result* result, asn1::AsnList<Entry> Result::*list) {
  Entry* entry = (result->*list).Append();
  if constexpr (requires { entry->auditoryApparatus; }) SetText(entry->auditoryApparatus, kHandset);
  return entry;
}

asn1::AsnType* LogicalInformation() {
  auto* result = new GetLogicalDeviceInformationResult;
  result->deviceCategory = new DeviceCategory(DeviceCategory::station);
  result->hasPhysicalElement = true;
  result->appearanceAddressable = false;
  result->appearanceType = AppearanceType::basicStandard;
  return result;
}

asn1::AsnType* PhysicalInformation(const CallBehaviour& behaviour) {
  auto* result = new GetPhysicalDeviceInformationResult;
  result->deviceCategory = new DeviceCategory(DeviceCategory::station);
  result->hasLogicalElement = true;
  result->deviceModelName =
      new asn1::AsnOcts(behaviour.deviceModelName.data(), behaviour.deviceModelName.size());
  result->maxButtons = new AsnInt(behaviour.buttons);
  result->maxLamps = new AsnInt(behaviour.buttons);
  result->maxDisplays = new AsnInt(1);
  return result;
}

asn1::AsnType* ButtonInformation(const CallBehaviour& behaviour) {
  auto* result = new GetButtonInformationResult;
  for (int button = 1; button <= behaviour.buttons; ++button) {
    SetText(result->buttonList.Append()->button, std::to_string(button));
  }
  return result;
}

}  // namespace

CSTAMsg MakeFeatureEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                         const FeatureEvent& event, const DeviceFeatures& features) {
  auto* argument = new CSTAEventReportArgument;
  argument->crossRefIdentifier.Init(reinterpret_cast<const char*>(crossRef.data()),
                                    crossRef.size());
  if (event.kind == FeatureEvent::kForwarding || event.kind == FeatureEvent::kDoNotDisturb) {
    argument->eventSpecificInfo = LogicalEvent(event, features);
  } else {
    argument->eventSpecificInfo = new EventSpecificInfo;
    argument->eventSpecificInfo->choiceId = EventSpecificInfo::physicalDeviceFeatureEventsCid;
    argument->eventSpecificInfo->physicalDeviceFeatureEvents = PhysicalFamily(event, features);
  }
  return codec::units::Invoke(invokeId, CSTA3V6::kCSTAEventReport, argument);
}

CSTAMsg MakeFeatureQueryResult(std::int32_t invokeId, int operation, const DeviceFeatures& f,
                               const CallBehaviour& behaviour) {
  asn1::AsnType* result = nullptr;
  switch (operation) {
    case CSTA3V6::kGetForwarding: {
      auto* forwarding = new GetForwardingResult;
      ForwardListSeq* entry = forwarding->forwardingList.Append();
      entry->forwardingType = new ForwardingType(f.forwardingType);
      entry->forwardStatus = f.forwarding;
      if (f.forwarding) entry->forwardDN = csta::NewDialingNumber(f.forwardTo);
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
      entry->hookswitchOnHook = f.onHook;
      result = hook;
      break;
    }
    case CSTA3V6::kGetMicrophoneMute: {
      auto* mute = new GetMicrophoneMuteResult;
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
      OneEntry(volume, &GetSpeakerVolumeResult::speakerVolumeList)->speakerVolAbs =
          new AsnInt(f.speakerVolume);
      result = volume;
      break;
    }
    case CSTA3V6::kGetButtonInformation:
      result = ButtonInformation(behaviour);
      break;
    case CSTA3V6::kGetLogicalDeviceInformation:
      result = LogicalInformation();
      break;
    default:
      result = PhysicalInformation(behaviour);
      break;
  }
  return MakeResult(invokeId, operation, result);
}

CSTAMsg MakeButtonInformationResult(std::int32_t invokeId, std::string_view button) {
  auto* result = new GetButtonInformationResult;
  SetText(result->buttonList.Append()->button, button);
  return MakeResult(invokeId, CSTA3V6::kGetButtonInformation, result);
}

CSTAMsg MakeSwitchingCapabilitiesResult(std::int32_t invokeId, const CallBehaviour& behaviour) {
  auto* result = new GetSwitchingFunctionCapsResult;
  SetText(result->switchingSubDomainName, behaviour.switchingSubDomainName);
  SetText(result->manufacturerName, behaviour.manufacturerName);
  result->profiles.SetBit(Profiles::basicTelephonyProfile);
  result->deviceIDFormat.SetBit(DeviceIDFormat::deviceNumber);
  result->swAppearanceAddressability.SetBit(SwAppearanceAddressability::nonAddressable);
  result->swAppearanceTypes.SetBit(SwAppearanceTypes::basicStandard);
  result->ignoreUnsupportedParameters = IgnoreUnsupportedParameters::ignoreParameters;
  result->connectionView = ConnectionView::fixed;
  result->maxLengthParameters = new MaxLengthParameters;
  return MakeResult(invokeId, CSTA3V6::kGetSwitchingFunctionCapabilities, result);
}

}  // namespace korvane::pbx_node_sim
