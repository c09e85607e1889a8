// Every kind of request the provider and the dispatcher send, one table per family: the
// node's answer (result, its content where it has one, or the error) and the events it
// raises on each monitor, as the call state moves on from row to row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/codec/link_units.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/node_services_handler.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/privdata_items/vendor_private_data.h"
#include "recording_link.h"

namespace korvane::pbx_node_sim {
namespace {

using namespace CSTA3V6;

// Calls are numbered from 1 in the order the node makes them, and the rows name them by that
// number without reading it from an answer. A consultation takes the next number as a makeCall
// does, and so does a call that fails. A number is not used again after its call ends, so adding a
// call in the middle of a test shifts the ids of the calls after it.
const CallId kCall1 = {0, 1};
const CallId kCall2 = {0, 2};
// No test makes anywhere near 99 calls, so this id reaches the node's answer for an unknown
// connection.
const CallId kNoCall = {0, 99};

// The octets carry a length and need not end in a zero, so the string is built from pointer and
// count.
std::string DigitsOf(const asn1::AsnOcts& octets) {
  return {reinterpret_cast<const char*>(octets.Octets()), octets.Length()};
}

// A missing connection, or one that does not carry both call and device, gives an empty name
// rather than a crash. The row then fails with a readable text such as "held@0:" in place of
// "held@0:200".
std::string DeviceOf(const ConnectionID* connection) {
  if (connection == nullptr || connection->choiceId != ConnectionID::bothCid) return "";
  return DialingNumberOf(connection->both->deviceID->staticID);
}

// A missing subject device also gives an empty name, which shows as a gap before or after the ">"
// of a transfer, conference or diversion.
std::string SubjectOf(const SubjectDeviceID* device) {
  return device != nullptr ? DialingNumberOf(device->deviceIdentifier) : "";
}

// " of N" parties, and " own" where the event names the subject's second call (its own
// monitors only).
std::string JoinText(const asn1::AsnList<ConnectionListSeq>& parties,
                     const ConnectionID* secondary) {
  // The parentheses are needed because + binds tighter than ?:. Three parties and a second call
  // give " of 3 own"; without the second call it is " of 3".
  return " of " + std::to_string(parties.Count()) + (secondary != nullptr ? " own" : "");
}

// "name:device" of a call event, with ">other" where it names another device.
std::string CallEventText(const CallControlEvents1& e) {
  // The event name must stand before the first colon, because Describe puts the monitor number in
  // at that place.
  switch (e.choiceId) {
    case CallControlEvents1::serviceInitiatedCid:
      return "serviceInitiated:" + DeviceOf(e.serviceInitiated->initiatedConnection);
    case CallControlEvents1::originatedCid:
      return "originated:" + DeviceOf(e.originated->originatedConnection);
    case CallControlEvents1::deliveredCid:
      return "delivered:" + DeviceOf(e.delivered->connection);
    case CallControlEvents1::establishedCid:
      return "established:" + DeviceOf(e.established->establishedConnection);
    case CallControlEvents1::heldCid:
      // The cause tells a consultation's hold from a plain holdCall: the first gives "held:200 for
      // consultation", the second "held:200".
      return "held:" + DeviceOf(e.held->heldConnection) +
             (e.held->cause == EventCause::consultation ? " for consultation" : "");
    case CallControlEvents1::retrievedCid:
      return "retrieved:" + DeviceOf(e.retrieved->retrievedConnection);
    case CallControlEvents1::connectionClearedCid:
      return "connectionCleared:" + DeviceOf(e.connectionCleared->droppedConnection);
    case CallControlEvents1::transferredCid:
      // The parts come in a fixed order: from and to, the party count, then the single-step mark.
      // A single-step transfer from 200 to 300 that leaves two parties gives "transferred:200>300
      // of 2 single-step".
      return "transferred:" + SubjectOf(e.transferred->transferringDevice) + ">" +
             SubjectOf(e.transferred->transferredToDevice) +
             JoinText(e.transferred->transferredConnections, e.transferred->secondaryOldCall) +
             (e.transferred->cause == EventCause::singleStepTransfer ? " single-step" : "");
    case CallControlEvents1::conferencedCid:
      return "conferenced:" + SubjectOf(e.conferenced->conferencingDevice) + ">" +
             SubjectOf(e.conferenced->addedParty) +
             JoinText(e.conferenced->conferenceConnections, e.conferenced->secondaryOldCall);
    case CallControlEvents1::divertedCid:
      return "diverted:" + SubjectOf(e.diverted->divertingDevice) + ">" +
             SubjectOf(e.diverted->newDestination);
    case CallControlEvents1::failedCid:
      return "failed:" + DeviceOf(e.failed->failedConnection);
    case CallControlEvents1::queuedCid:
      return "queued:" + DeviceOf(e.queued->queuedConnection);
    default:
      return "other";
  }
}

// The result has the same "name:rest" form as CallEventText, so Describe can treat both alike.
std::string FeatureEventText(const EventSpecificInfo& info) {
  if (info.choiceId == EventSpecificInfo::logicalDeviceFeatureEventsCid) {
    const LogicalDeviceFeatureEvents1& e = *info.logicalDeviceFeatureEvents;
    if (e.choiceId == LogicalDeviceFeatureEvents1::forwardingCid) {
      return std::string("forwarding:") + (e.forwarding->forwardStatus ? "on" : "off");
    }
    // A logical device event that is not forwarding is read as do-not-disturb here. Another kind
    // of logical event in a test needs its own check of choiceId before this line.
    return std::string("doNotDisturb:") + (e.doNotDisturb->doNotDisturbOn ? "on" : "off");
  }
  // What is neither a call control event nor a logical device event is taken as a physical device
  // event, so the caller must pass one of these three.
  const PhysicalDeviceFeatureEvents1& e = *info.physicalDeviceFeatureEvents;
  switch (e.choiceId) {
    case PhysicalDeviceFeatureEvents1::messageWaitingCid:
      return std::string("messageWaiting:") + (e.messageWaiting->messageWaitingOn ? "on" : "off");
    case PhysicalDeviceFeatureEvents1::buttonPressCid:
      return "buttonPress:" + DigitsOf(e.buttonPress->button);
    case PhysicalDeviceFeatureEvents1::displayUpdatedCid:
      return "displayUpdated:" + DigitsOf(e.displayUpdated->contentsOfDisplay);
    case PhysicalDeviceFeatureEvents1::lampModeCid:
      // The lamp comes first and its mode second, as a number. In "lampMode:3=3" the first 3 is
      // the lamp the request named and the second is the numeric value of the mode.
      return "lampMode:" + DigitsOf(e.lampMode->lamp) + "=" +
             std::to_string(static_cast<std::int32_t>(e.lampMode->lampMode));
    case PhysicalDeviceFeatureEvents1::microphoneMuteCid:
      return std::string("microphoneMute:") + (e.microphoneMute->microphoneMuteOn ? "on" : "off");
    case PhysicalDeviceFeatureEvents1::speakerMuteCid:
      return std::string("speakerMute:") + (e.speakerMute->speakerMuteOn ? "on" : "off");
    case PhysicalDeviceFeatureEvents1::speakerVolumeCid:
      // The absolute volume is an optional member held by pointer, and this reads it without a
      // check, so the event has to carry a volume in that form.
      return "speakerVolume:" +
             std::to_string(static_cast<std::int32_t>(*e.speakerVolume->speakerVolume->volAbs));
    default:
      return "other";
  }
}

const char* On(const asn1::AsnBool& value) { return value ? "on" : "off"; }

// What a result carries, for the results that carry something.
std::string ResultText(const asn1::AsnType* result) {
  // The casts are tried one after another until one matches the decoded type. A null result, or a
  // type with no branch here, falls through to the empty text, which Describe shows as a plain
  // "result". A new kind of result therefore needs a branch before its content is tested.
  if (const auto* r = dynamic_cast<const GetForwardingResult*>(result)) {
    // The first list entry alone is described. The rows ask about one forwarding at a time, so
    // that is the one they check.
    const ForwardListSeq& entry = *r->forwardingList[0];
    // The destination is added when there is one: "forwarding on 300" with it, "forwarding off"
    // without.
    return std::string("forwarding ") + On(entry.forwardStatus) +
           (entry.forwardDN ? " " + DialingNumberOf(entry.forwardDN) : "");
  }
  if (const auto* r = dynamic_cast<const GetDoNotDisturbResult*>(result))
    return std::string("doNotDisturb ") + On(r->doNotDisturbOn);
  if (const auto* r = dynamic_cast<const GetMessageWaitingIndicatorResult*>(result))
    return std::string("messageWaiting ") + On(r->messageWaitingOn);
  // Hookswitch, microphone, speaker and volume results are lists, and the text again tells the
  // first entry.
  if (const auto* r = dynamic_cast<const GetHookswitchStatusResult*>(result))
    return r->hookswitchStatusList[0]->hookswitchOnHook ? "onHook" : "offHook";
  if (const auto* r = dynamic_cast<const GetMicrophoneMuteResult*>(result))
    return std::string("microphoneMute ") + On(r->microphoneMuteList[0]->microphoneMuteOn);
  if (const auto* r = dynamic_cast<const GetSpeakerMuteResult*>(result))
    return std::string("speakerMute ") + On(r->speakerMuteList[0]->speakerMuteOn);
  if (const auto* r = dynamic_cast<const GetSpeakerVolumeResult*>(result))
    return "speakerVolume " +
           std::to_string(static_cast<std::int32_t>(*r->speakerVolumeList[0]->speakerVolAbs));
  if (const auto* r = dynamic_cast<const GetButtonInformationResult*>(result))
    return "buttons " + std::to_string(r->buttonList.Count());
  if (const auto* r = dynamic_cast<const GetLogicalDeviceInformationResult*>(result))
    return "category " + std::to_string(static_cast<std::int32_t>(*r->deviceCategory));
  // Category, model name and button count go into one text, so that one row checks all three, as
  // in "category 5 station buttons 8".
  if (const auto* r = dynamic_cast<const GetPhysicalDeviceInformationResult*>(result))
    return "category " + std::to_string(static_cast<std::int32_t>(*r->deviceCategory)) + " " +
           DigitsOf(*r->deviceModelName) + " buttons " +
           std::to_string(static_cast<std::int32_t>(*r->maxButtons));
  if (const auto* r = dynamic_cast<const GetSwitchingFunctionCapsResult*>(result))
    return DigitsOf(r->switchingSubDomainName) + " by " + DigitsOf(r->manufacturerName);
  // The text tells the connection's device and leaves out its call id. Rows check the id
  // indirectly, by naming that call in a later request. For a consultation the device is the
  // consulting station, for a transfer the party transferred to.
  if (const auto* r = dynamic_cast<const ConsultationCallResult*>(result))
    return "call " + DeviceOf(r->initiatedCall);
  if (const auto* r = dynamic_cast<const TransferCallResult*>(result))
    return "call " + DeviceOf(r->transferredCall);
  if (const auto* r = dynamic_cast<const ConferenceCallResult*>(result))
    return "call " + DeviceOf(r->conferenceCall);
  if (const auto* r = dynamic_cast<const SingleStepTransResult*>(result))
    return "call " + DeviceOf(r->transferredCall);
  if (const auto* r = dynamic_cast<const DirectedPickupCallResult*>(result))
    return "call " + DeviceOf(r->pickedCall);
  if (const auto* r = dynamic_cast<const GroupPickupCallResult*>(result))
    return "call " + DeviceOf(r->pickedCall);
  if (const auto* r = dynamic_cast<const EscapeResult*>(result)) {
    // The heartbeat answer is nested: private data in the extensions, an ACL frame in that, and a
    // MAINT payload in the frame.
    const privdata::OfficePrivateData* data = privdata::FirstVendorPrivateData(r->extensions);
    const auto* maint =
        data && data->aclFrame ? data->aclFrame->PayloadAs<privdata::MAINT>() : nullptr;
    // When a layer is missing or the payload is of another type, maint is null and the text is
    // "escape", so a row that expects "heartbeat 1" fails with a clear difference.
    return maint ? "heartbeat " + std::to_string(maint->CrossRef) : "escape";
  }
  return "";
}

// Two families of errors are told by name, because the rows expect names from them. Another family
// gives "error:other", and an error without a parameter gives "error".
std::string ErrorText(const ROERapdu& error) {
  const UniversalFailure* failure = error.parameter;
  if (failure == nullptr) return "error";
  switch (failure->choiceId) {
    case UniversalFailure::operationCid:
      return std::string("error:") + OperationErrors::NameOf(*failure->operation);
    case UniversalFailure::stateIncompatibilityCid:
      return std::string("error:") +
             StateIncompatibilityErrors::NameOf(*failure->stateIncompatibility);
    default:
      return "error:other";
  }
}

// "result", "result:what it carries", "error:name", or an event "name@monitor:device" (the
// monitor by its cross reference's last octet).
std::string Describe(const CSTAMsg& unit) {
  // The units are sorted by their ROSE kind: result, then error, and what remains is taken as an
  // event report.
  if (unit.rOSE->choiceId == ROSEapdus::rors_apduCid) {
    const RORSapdu& result = *unit.rOSE->rors_apdu;
    // A result may come without its sequence, as an empty acknowledgement does, so this is checked
    // before the result inside is read.
    const std::string text = result.rORSapduSeq ? ResultText(result.rORSapduSeq->result) : "";
    return text.empty() ? "result" : "result:" + text;
  }
  if (unit.rOSE->choiceId == ROSEapdus::roer_apduCid) return ErrorText(*unit.rOSE->roer_apdu);
  // The cast is to a reference, so an invoke whose argument is no event report throws
  // std::bad_cast and fails the test instead of being described wrongly.
  const auto& report =
      dynamic_cast<const CSTAEventReportArgument&>(*unit.rOSE->roiv_apdu->argument);
  // The last octet is turned into a decimal number, not a character. It tells the monitors apart
  // as 0, 1 and 2 in the order they were started, and the cross reference must not be empty.
  const std::string monitor =
      std::to_string(report.crossRefIdentifier.Octets()[report.crossRefIdentifier.Length() - 1]);
  const EventSpecificInfo& info = *report.eventSpecificInfo;
  std::string text = info.choiceId == EventSpecificInfo::callControlEventsCid
                         ? CallEventText(*info.callControlEvents)
                         : FeatureEventText(info);
  // The first colon is the one after the event name, even if the text behind it, such as a
  // display's content, has colons too. "delivered:201" on monitor 0 becomes "delivered@0:201".
  const auto colon = text.find(':');
  return text.insert(colon, "@" + monitor);
}

// ---- the requests, as the provider builds them

std::int32_t nextInvokeId = 100;

// The counter is raised before use, so the first id is 101. It is shared by the tests of the
// process and keeps counting between them. No expected answer contains an invoke id, so the order
// in which tests run does not matter.
CSTAMsg Request(int operation, asn1::AsnType* argument) {
  return codec::units::Invoke(++nextInvokeId, operation, argument);
}

// A connection is a call id together with one party's device, so the same call has a different
// connection for each station in it.
ConnectionID* Conn(const CallId& id, std::string_view device) {
  return NewPartyConnection(id, device);
}

// This fits argument types whose target member is called device. Requests that name their target
// otherwise, such as snapshotDevice, fill it in themselves.
template <class Argument>
Argument* For(std::string_view device) {
  auto* argument = new Argument;
  argument->device = csta::NewDialingNumber(device);
  return argument;
}

// The invoke id is fixed at 1 for each monitor. Repeating it does no harm here, because the
// monitors are told apart by cross reference.
CSTAMsg MonitorStart(std::string_view device) { return MakeMonitorStart(1, device); }

CSTAMsg Snapshot(std::string_view device) {
  auto* argument = new SnapshotDeviceArgument;
  argument->snapshotObject = csta::NewDialingNumber(device);
  return Request(kSnapshotDevice, argument);
}

// The operations name their connection member differently, so the caller passes a pointer to that
// member. Argument has to be spelled out in the call, while Member is deduced from the pointer.
template <class Argument, class Member>
CSTAMsg OnConnection(int operation, Member member, const CallId& id, std::string_view device) {
  auto* argument = new Argument;
  argument->*member = Conn(id, device);
  return Request(operation, argument);
}

// The device is the ringing party, not the caller: when 200 calls 201, the call is answered with
// Answer(kCall1, "201").
CSTAMsg Answer(const CallId& id, std::string_view device) {
  return OnConnection<AnswerCallArgument>(kAnswerCall, &AnswerCallArgument::callToBeAnswered, id,
                                          device);
}
CSTAMsg Hold(const CallId& id, std::string_view device) {
  return OnConnection<HoldCallArgument>(kHoldCall, &HoldCallArgument::callToBeHeld, id, device);
}
CSTAMsg Retrieve(const CallId& id, std::string_view device) {
  return OnConnection<RetrieveCallArgument>(kRetrieveCall, &RetrieveCallArgument::callToBeRetrieved,
                                            id, device);
}
// This drops one party's connection. In a conference of three, Clear(kCall1, "201") leaves the
// other two talking on call 1.
CSTAMsg Clear(const CallId& id, std::string_view device) {
  return OnConnection<ClearConnectionArgument>(
      kClearConnection, &ClearConnectionArgument::connectionToBeCleared, id, device);
}
// The digits are always "123". The rows look at the connection's state and not at what is sent on
// it.
CSTAMsg Digits(const CallId& id, std::string_view device) {
  auto* argument = new GenerateDigitsArgument;
  argument->connectionToSendDigits = Conn(id, device);
  argument->charactersToSend.Init("123", 3);
  return Request(kGenerateDigits, argument);
}
CSTAMsg Message(const CallId& id, std::string_view device) {
  auto* argument = new PlayMessageArgument;
  argument->overConnection = Conn(id, device);
  // The message is named by a single octet, so the length is given explicitly.
  argument->messageToBePlayed.Init("\x01", 1);
  return Request(kPlayMessage, argument);
}

CSTAMsg Consult(const CallId& id, std::string_view device, std::string_view consulted) {
  auto* argument = new ConsultationCallArgument;
  argument->existingCall = Conn(id, device);
  // An empty number is still passed on as the consulted device. It is how a row asks for a
  // consultation that stops at dial tone.
  argument->consultedDevice = csta::NewDialingNumber(consulted);
  return Request(kConsultationCall, argument);
}

// alternateCall, transferCall and conferenceCall: the held call's and the active call's
// connections of `device`.
template <class Argument>
CSTAMsg TwoCalls(int operation, const CallId& held, const CallId& active, std::string_view device) {
  // Both connections belong to the same station, and the order of the two calls matters. After 200
  // has held call 1 and consulted on call 2, (kCall1, kCall2) is right, and the swapped pair is
  // answered with invalidObjectState.
  auto* argument = new Argument;
  argument->heldCall = Conn(held, device);
  argument->activeCall = Conn(active, device);
  return Request(operation, argument);
}

// There is no held call here: the station names its one active call and the new party, and leaves
// in the same step.
CSTAMsg SingleStep(const CallId& id, std::string_view device, std::string_view to) {
  auto* argument = new SingleStepTransArgument;
  argument->activeCall = Conn(id, device);
  argument->tranferredTo = csta::NewDialingNumber(to);
  return Request(kSingleStepTrans, argument);
}

// The device is the station where the call rings, and `to` is where it rings next. A party that
// has already answered gets invalidObjectState.
CSTAMsg Deflect(const CallId& id, std::string_view device, std::string_view to) {
  auto* argument = new DeflectCallArgument;
  argument->callToBeDiverted = Conn(id, device);
  argument->newDestination = csta::NewDialingNumber(to);
  return Request(kDeflectCall, argument);
}

// The device is the station that rings and the requester is the one that takes the call, so the
// call moves from the first to the second.
CSTAMsg DirectedPickup(const CallId& id, std::string_view device, std::string_view requester) {
  auto* argument = new DirectedPickupCallArgument;
  argument->callToBePickedUp = Conn(id, device);
  argument->requestingDevice = csta::NewDialingNumber(requester);
  return Request(kDirectedPickupCall, argument);
}

// The provider's form: the ringing device without its call.
CSTAMsg DevicePickup(std::string_view ringing, std::string_view requester) {
  auto* argument = new DirectedPickupCallArgument;
  argument->callToBePickedUp = new ConnectionID;
  // This connection is put together by hand, so the choice has to be set at both levels along with
  // its pointer. Choosing the device form leaves the call id out, and the node has to find the
  // ringing call by the station alone.
  argument->callToBePickedUp->choiceId = ConnectionID::deviceIDCid;
  argument->callToBePickedUp->deviceID = new LocalDeviceID;
  argument->callToBePickedUp->deviceID->choiceId = LocalDeviceID::staticIDCid;
  argument->callToBePickedUp->deviceID->staticID = csta::NewDialingNumber(ringing);
  argument->requestingDevice = csta::NewDialingNumber(requester);
  return Request(kDirectedPickupCall, argument);
}

CSTAMsg GroupPickup(std::string_view requester) {
  auto* argument = new GroupPickupCallArgument;
  // The request names just the station that wants the call, with no ringing device or call. The
  // node looks for a ringing call itself and answers noCallToAnswer when there is none.
  argument->newDestination = csta::NewDialingNumber(requester);
  return Request(kGroupPickupCall, argument);
}

CSTAMsg SetForwarding(std::string_view device, bool on, std::string_view to) {
  auto* argument = For<SetForwardingArgument>(device);
  argument->forwardingType = new ForwardingType(ForwardingType::forwardImmediate);
  argument->activateForward = on;
  // The destination is left out altogether when empty. That is fine for switching forwarding off,
  // while switching it on without one is refused with invalidForwardingDestination.
  if (!to.empty()) argument->forwardDN = csta::NewDialingNumber(to);
  return Request(kSetForwarding, argument);
}

// The flag's name differs between the arguments, so it comes in as a member pointer, as in
// OnConnection. The device is set by For.
template <class Argument, class Member>
CSTAMsg SetFlag(int operation, std::string_view device, Member member, bool on) {
  auto* argument = For<Argument>(device);
  argument->*member = on;
  return Request(operation, argument);
}

// The text goes in with its size, so the view need not end in a zero.
template <class Argument, class Member>
CSTAMsg SetText(int operation, std::string_view device, Member member, std::string_view text) {
  auto* argument = For<Argument>(device);
  (argument->*member).Init(text.data(), text.size());
  return Request(operation, argument);
}

// This always switches the mute on, for the one auditory apparatus named by the octet. The get
// rows that follow expect "on" from it.
template <class Argument>
CSTAMsg SetMute(int operation, std::string_view device, asn1::AsnBool Argument::*member) {
  auto* argument = For<Argument>(device);
  argument->auditoryApparatus.Init("\x01", 1);
  argument->*member = true;
  return Request(operation, argument);
}

CSTAMsg SetLamp(std::string_view device, std::string_view lamp) {
  auto* argument = For<SetLampModeArgument>(device);
  argument->lamp.Init(lamp.data(), lamp.size());
  // The mode is fixed, so a row varies the lamp alone and expects the mode's number 3 behind the
  // "=".
  argument->lampMode = LampMode1::steady;
  return Request(kSetLampMode, argument);
}

CSTAMsg SetVolume(std::string_view device, int volume) {
  auto* argument = For<SetSpeakerVolumeArgument>(device);
  argument->auditoryApparatus.Init("\x01", 1);
  argument->speakerVolume = new Volume;
  // The absolute form is the one FeatureEventText and ResultText read back, so a volume of 70
  // returns as "speakerVolume@0:70" and "speakerVolume 70".
  argument->speakerVolume->volAbs = new AsnInt(volume);
  return Request(kSetSpeakerVolume, argument);
}

// This serves queries that need nothing but the device. An empty device is passed on as well, to
// draw the invalidDeviceID error.
template <class Argument>
CSTAMsg Get(int operation, std::string_view device) {
  return Request(operation, For<Argument>(device));
}

CSTAMsg ButtonInformation(std::string_view device, std::string_view button) {
  auto* argument = For<GetButtonInformationArgument>(device);
  // The button is optional. Get leaves it out and is told of all 8 buttons, while naming button
  // "3" here returns one entry.
  argument->button = new asn1::AsnOcts(button.data(), button.size());
  return Request(kGetButtonInformation, argument);
}

CSTAMsg SwitchingCapabilities() {
  auto* argument = new GetSwitchingFunctionCapsArgument;
  // The argument is a choice, and the form without data still needs its null element present to be
  // encoded.
  argument->choiceId = GetSwitchingFunctionCapsArgument::noDataCid;
  argument->noData = new asn1::AsnNull;
  return Request(kGetSwitchingFunctionCapabilities, argument);
}

// The escape that starts the node's heartbeat, as raw private data.
CSTAMsg HeartbeatOn() {
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::MAINTApplication;
  frame.Action = privdata::ACL2::AINFO;
  // emplace makes the payload a MAINT and returns a reference to it, so the message type is set on
  // the stored payload and not on a copy.
  frame.payload.emplace<privdata::MAINT>().MessageType = privdata::MAINT::SwitchHeartbeatOn;
  return codec::units::AclEscape(++nextInvokeId, frame);
}

// One step of a scenario. `what` is the text shown when the step fails, and `answer` lists the
// described units in the order sent. Whole lists are compared, so a missing, extra or reordered
// event fails the row.
struct Row {
  const char* what;
  CSTAMsg request;
  std::vector<std::string> answer;
};

// Googletest builds a new fixture for each test, so calls, monitors, forwarding and node settings
// start fresh and the first call is always number 1. Within a test they stay, and each row builds
// on what the rows before it left behind. A request goes through AnswerOf to the two handlers,
// whose units collect in link_ and come back as text.
class RequestTableTest : public ::testing::Test {
 protected:
  // What the node's handlers send for the request, decoded from its octets as the link
  // would, described.
  std::vector<std::string> AnswerOf(const CSTAMsg& request) {
    // The link keeps adding to its list, so it is emptied first. Otherwise the answers to earlier
    // requests would show up in this one.
    link_.sent.clear();
    const auto decoded = DecodeUnit(EncodeUnit(request));
    EXPECT_TRUE(decoded) << "the request does not encode";
    // The check above does not stop the test, so this return is what keeps the null unit from
    // being used below.
    if (!decoded) return {};
    // The handlers are asked in turn: the services handler sees the unit only when the call
    // handler does not take it. A request neither takes fails here, apart from the comparison of
    // answers.
    EXPECT_TRUE(calls_.OnUnit(link_, *decoded) || services_.OnUnit(link_, *decoded));
    std::vector<std::string> described;
    for (const auto& sent : link_.sent) described.push_back(Describe(*sent));
    return described;
  }

  // Monitors on 200, 201 and 202 (cross references ..00, ..01, ..02).
  void WatchThreeStations() {
    // The order fixes the monitor numbers: 200 is @0, 201 is @1 and 202 is @2 in the expected
    // events. The answers are not checked here.
    for (const char* device : {"200", "201", "202"}) AnswerOf(MonitorStart(device));
  }

  // The requests are all built before the first one is sent, so a row cannot use something from an
  // earlier answer and has to name call ids in advance. A failing row does not stop the rest, so
  // the first failure is the one to look at, as later ones may follow from it.
  void Play(const std::vector<Row>& rows) {
    for (const Row& row : rows) EXPECT_EQ(AnswerOf(row.request), row.answer) << row.what;
  }

  CallControlHandler calls_;
  NodeServicesHandler services_;
  RecordingLink link_;
};

using V = std::vector<std::string>;

// The monitors are started by rows here because monitorStart is itself under test. The first gets
// the cross reference that CrossRef{1, 0} names below. The caller's own steps reach monitor 0
// alone; 201's monitor joins in once the call is delivered there.
TEST_F(RequestTableTest, MonitorsCallsAndTheirConnections) {
  auto* filter = new MonitorFilter;
  Play({
      {"monitorStart", MonitorStart("200"), V{"result"}},
      {"monitorStart of a second station", MonitorStart("201"), V{"result"}},
      {"snapshotDevice", Snapshot("200"), V{"result"}},
      {"makeCall to a watched station", MakeMakeCall(2, "200", "201"),
       V{"result", "serviceInitiated@0:200", "originated@0:200", "delivered@0:201",
         "delivered@1:201"}},
      {"holdCall of a ringing party", Hold(kCall1, "201"), V{"error:invalidObjectState"}},
      {"answerCall", Answer(kCall1, "201"), V{"result", "established@0:201", "established@1:201"}},
      {"answerCall again", Answer(kCall1, "201"), V{"error:invalidObjectState"}},
      {"holdCall", Hold(kCall1, "200"), V{"result", "held@0:200", "held@1:200"}},
      {"retrieveCall", Retrieve(kCall1, "200"), V{"result", "retrieved@0:200", "retrieved@1:200"}},
      {"clearConnection", Clear(kCall1, "200"),
       V{"result", "connectionCleared@0:200", "connectionCleared@1:200"}},
      {"clearConnection of no call", Clear(kCall1, "200"), V{"error:invalidConnectionID"}},
      {"makeCall without a called number", MakeMakeCall(3, "200", ""), V{"error:invalidDeviceID"}},
      {"changeMonitorFilter", MakeChangeMonitorFilter(4, CrossRef{1, 0}, *filter), V{"result"}},
      {"monitorStop", MakeMonitorStop(5, CrossRef{1, 0}), V{"result"}},
      {"monitorStop again", MakeMonitorStop(6, CrossRef{1, 0}), V{"error:generic"}},
  });
  // The rows, with the request built from *filter, are gone at the end of the Play statement, so
  // the filter is deleted after it.
  delete filter;
}

// 200 talks to 201 on call 1 and consults 202 on call 2. The first alternateCall makes call 2 the
// held one and the second swaps them back, so the transfer must name call 1 as held. The joined
// call keeps id 1 with 201 and 202. Only 200 had a second call, so "own" appears at monitor 0
// alone.
TEST_F(RequestTableTest, ConsultationAlternateAndTransfer) {
  WatchThreeStations();
  Play({
      {"makeCall", MakeMakeCall(2, "200", "201"),
       V{"result", "serviceInitiated@0:200", "originated@0:200", "delivered@0:201",
         "delivered@1:201"}},
      {"answerCall", Answer(kCall1, "201"), V{"result", "established@0:201", "established@1:201"}},
      {"consultationCall", Consult(kCall1, "200", "202"),
       V{"result:call 200", "held@0:200 for consultation", "held@1:200 for consultation",
         "originated@0:200", "delivered@0:202", "delivered@2:202"}},
      {"consultationCall from a held connection", Consult(kCall1, "200", "203"),
       V{"error:invalidObjectState"}},
      {"answerCall of the consulted", Answer(kCall2, "202"),
       V{"result", "established@0:202", "established@2:202"}},
      {"alternateCall", TwoCalls<AlternateCallArgument>(kAlternateCall, kCall1, kCall2, "200"),
       V{"result", "held@0:200", "held@2:200", "retrieved@0:200", "retrieved@1:200"}},
      {"alternateCall back", TwoCalls<AlternateCallArgument>(kAlternateCall, kCall2, kCall1, "200"),
       V{"result", "held@0:200", "held@1:200", "retrieved@0:200", "retrieved@2:200"}},
      {"transferCall of an active held call",
       TwoCalls<TransferCallArgument>(kTransferCall, kCall2, kCall1, "200"),
       V{"error:invalidObjectState"}},
      {"transferCall", TwoCalls<TransferCallArgument>(kTransferCall, kCall1, kCall2, "200"),
       V{"result:call 202", "transferred@0:200>202 of 2 own", "transferred@1:200>202 of 2",
         "transferred@2:200>202 of 2"}},
      // The transferring station has left; the two others talk on the held call's id.
      {"holdCall of the transferring station", Hold(kCall1, "200"), V{"error:invalidConnectionID"}},
      {"holdCall of the transferred", Hold(kCall1, "201"), V{"result", "held@1:201", "held@2:201"}},
      {"the consultation call is gone", Clear(kCall2, "202"), V{"error:invalidConnectionID"}},
  });
}

// A consultation without a consulted device, as the provider's transfer and conference
// set-ups send it: dial tone at the consulting station, then its makeCall dials on.
TEST_F(RequestTableTest, ConsultationAtDialToneDialsOnToConferenceAndTransfer) {
  // Call 2 is the first consultation, which reconnectCall ends, and call 3 is the second. As 200
  // is then at dial tone, its makeCall dials on in call 3, and the answer has no serviceInitiated.
  // The conference joins call 3 into call 1, and the next consultation, from there, is call 4.
  // After the transfer 200 is free again, so its last makeCall begins with serviceInitiated.
  WatchThreeStations();
  AnswerOf(MakeMakeCall(2, "200", "201"));
  AnswerOf(Answer(kCall1, "201"));
  // These two ids are fixed by the order of the rows below: another consultation or makeCall
  // before them would move both.
  const CallId call3 = {0, 3};
  const CallId call4 = {0, 4};
  Play({
      {"consultationCall to no one", Consult(kCall1, "200", ""),
       V{"result:call 200", "held@0:200 for consultation", "held@1:200 for consultation",
         "serviceInitiated@0:200"}},
      {"transferCall at dial tone",
       TwoCalls<TransferCallArgument>(kTransferCall, kCall1, kCall2, "200"),
       V{"error:invalidObjectState"}},
      {"reconnectCall at dial tone",
       TwoCalls<ReconnectCallArgument>(kReconnectCall, kCall1, kCall2, "200"),
       V{"result", "connectionCleared@0:200", "retrieved@0:200", "retrieved@1:200"}},
      {"consultationCall to no one again", Consult(kCall1, "200", ""),
       V{"result:call 200", "held@0:200 for consultation", "held@1:200 for consultation",
         "serviceInitiated@0:200"}},
      {"makeCall dials on the consultation", MakeMakeCall(3, "200", "202"),
       V{"result", "originated@0:200", "delivered@0:202", "delivered@2:202"}},
      {"conferenceCall while the consulted rings",
       TwoCalls<ConferenceCallArgument>(kConferenceCall, kCall1, call3, "200"),
       V{"error:invalidObjectState"}},
      {"answerCall of the consulted", Answer(call3, "202"),
       V{"result", "established@0:202", "established@2:202"}},
      {"conferenceCall", TwoCalls<ConferenceCallArgument>(kConferenceCall, kCall1, call3, "200"),
       V{"result:call 200", "conferenced@0:200>202 of 3 own", "conferenced@1:200>202 of 3",
         "conferenced@2:200>202 of 3"}},
      {"a party leaves the conference", Clear(kCall1, "201"),
       V{"result", "connectionCleared@0:201", "connectionCleared@1:201",
         "connectionCleared@2:201"}},
      {"transferCall with no held call",
       TwoCalls<TransferCallArgument>(kTransferCall, kCall1, kCall1, "200"),
       V{"error:invalidObjectState"}},
      {"consultationCall from the conference", Consult(kCall1, "200", ""),
       V{"result:call 200", "held@0:200 for consultation", "held@2:200 for consultation",
         "serviceInitiated@0:200"}},
      {"makeCall dials on to an outside party that answers", MakeMakeCall(4, "200", "0123"),
       V{"result", "originated@0:200", "delivered@0:0123", "established@0:0123"}},
      {"transferCall", TwoCalls<TransferCallArgument>(kTransferCall, kCall1, call4, "200"),
       V{"result:call 0123", "transferred@0:200>0123 of 2 own", "transferred@2:200>0123 of 2"}},
      {"a makeCall after the transfer starts a call of its own", MakeMakeCall(5, "200", "201"),
       V{"result", "serviceInitiated@0:200", "originated@0:200", "delivered@0:201",
         "delivered@1:201"}},
  });
}

// 200 talks to 201 on call 1 and consults 202 on call 2.
TEST_F(RequestTableTest, ReconnectConferenceAPartyLeavingAndSingleStepTransfer) {
  // The three stations are watched and 200 is connected to 201 before the rows start, so the first
  // consultation is call 2.
  WatchThreeStations();
  AnswerOf(MakeMakeCall(2, "200", "201"));
  AnswerOf(Answer(kCall1, "201"));
  Play({
      {"consultationCall to a station that rings", Consult(kCall1, "200", "202"),
       V{"result:call 200", "held@0:200 for consultation", "held@1:200 for consultation",
         "originated@0:200", "delivered@0:202", "delivered@2:202"}},
      {"reconnectCall", TwoCalls<ReconnectCallArgument>(kReconnectCall, kCall1, kCall2, "200"),
       V{"result", "connectionCleared@0:200", "connectionCleared@2:200", "retrieved@0:200",
         "retrieved@1:200"}},
      {"reconnectCall of a connection gone",
       TwoCalls<ReconnectCallArgument>(kReconnectCall, kCall1, kCall2, "200"),
       V{"error:invalidConnectionID"}},
  });
  // reconnectCall took just 200's connection off call 2, and 202 is still on it. Clearing 202 ends
  // that call before 202 is consulted again.
  AnswerOf(Clear(kCall2, "202"));  // the consultation call ends
  // The number goes on to 3 although call 2 has ended. Once the conference has joined this call
  // into call 1, the rows name call 1 again.
  const CallId call3 = {0, 3};
  Play({
      {"consultationCall", Consult(kCall1, "200", "202"),
       V{"result:call 200", "held@0:200 for consultation", "held@1:200 for consultation",
         "originated@0:200", "delivered@0:202", "delivered@2:202"}},
      {"answerCall", Answer(call3, "202"), V{"result", "established@0:202", "established@2:202"}},
      {"conferenceCall", TwoCalls<ConferenceCallArgument>(kConferenceCall, kCall1, call3, "200"),
       V{"result:call 200", "conferenced@0:200>202 of 3 own", "conferenced@1:200>202 of 3",
         "conferenced@2:200>202 of 3"}},
      {"a party leaves the conference", Clear(kCall1, "202"),
       V{"result", "connectionCleared@0:202", "connectionCleared@1:202",
         "connectionCleared@2:202"}},
      {"singleStepTransfer to a station nobody watches", SingleStep(kCall1, "200", "300"),
       V{"result:call 300", "transferred@0:200>300 of 2 single-step",
         "transferred@1:200>300 of 2 single-step", "delivered@1:300", "established@1:300"}},
      {"singleStepTransfer of a station gone", SingleStep(kCall1, "200", "300"),
       V{"error:invalidConnectionID"}},
  });
}

// Call 1 goes from 200 to 201, is deflected to 202 while ringing and is picked back up by 201. 201
// stays connected on it, yet calls 2 and 3 from 202 still ring there. 200 takes call 2 by naming
// the ringing station and call 3 by group pickup. With those two answered nothing rings any more,
// which the last row relies on.
TEST_F(RequestTableTest, DeflectPickupDigitsAndMessages) {
  WatchThreeStations();
  AnswerOf(MakeMakeCall(2, "200", "201"));
  Play({
      {"deflectCall", Deflect(kCall1, "201", "202"),
       V{"result", "diverted@0:201>202", "diverted@1:201>202", "delivered@0:202",
         "delivered@2:202"}},
      {"directedPickupCall", DirectedPickup(kCall1, "202", "201"),
       V{"result:call 201", "diverted@0:202>201", "diverted@2:202>201", "established@0:201",
         "established@1:201"}},
      {"directedPickupCall of no ringing call", DirectedPickup(kCall1, "202", "201"),
       V{"error:noCallToAnswer"}},
      {"deflectCall of a connected party", Deflect(kCall1, "201", "202"),
       V{"error:invalidObjectState"}},
      {"generateDigits", Digits(kCall1, "201"), V{"result"}},
      {"playMessage", Message(kCall1, "200"), V{"result"}},
      {"generateDigits on no call", Digits(kNoCall, "201"), V{"error:invalidConnectionID"}},
      {"makeCall that rings at 201", MakeMakeCall(3, "202", "201"),
       V{"result", "serviceInitiated@2:202", "originated@2:202", "delivered@2:201",
         "delivered@1:201"}},
      {"playMessage on a ringing connection", Message(kCall2, "201"),
       V{"error:invalidConnectionIDForActiveCall"}},
      {"directedPickupCall naming the ringing device only", DevicePickup("201", "200"),
       V{"result:call 200", "diverted@2:201>200", "diverted@1:201>200", "established@2:200",
         "established@0:200"}},
      {"makeCall that rings at 201 again", MakeMakeCall(4, "202", "201"),
       V{"result", "serviceInitiated@2:202", "originated@2:202", "delivered@2:201",
         "delivered@1:201"}},
      {"groupPickupCall", GroupPickup("200"),
       V{"result:call 200", "diverted@2:201>200", "diverted@1:201>200", "established@2:200",
         "established@0:200"}},
      {"groupPickupCall with nothing ringing", GroupPickup("200"), V{"error:noCallToAnswer"}},
  });
}

TEST_F(RequestTableTest, CallsThatFailQueueOrPlayAsTheNodeIsSet) {
  AnswerOf(MonitorStart("200"));
  // The two settings hold for all the cases below: a call to 209 fails and a call to 250 is
  // queued, without the case changing anything itself.
  link_.node.calls.busyDevices = {"209"};
  link_.node.calls.queueDevices = {"250"};
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas capture nothing. It changes the settings
    // in place, and an empty body leaves them as they are.
    void (*set)(CallBehaviour&);
    const char* called;
    V answer;
  };
  const Case cases[] = {
      {"a busy station", [](CallBehaviour&) {}, "209",
       V{"result", "serviceInitiated@0:200", "originated@0:200", "failed@0:209"}},
      {"a queue", [](CallBehaviour&) {}, "250",
       V{"result", "serviceInitiated@0:200", "originated@0:200", "queued@0:250"}},
      {"straight with originated", [](CallBehaviour& b) { b.serviceInitiatedFirst = false; },
       "0123", V{"result", "originated@0:200", "delivered@0:0123", "established@0:0123"}},
      {"a far end that does not answer", [](CallBehaviour& b) { b.farEndAnswers = false; }, "0123",
       V{"result", "serviceInitiated@0:200", "originated@0:200", "delivered@0:0123"}},
      {"a station that stays", [](CallBehaviour& b) { b.farEndClears = false; }, "300",
       V{"result", "serviceInitiated@0:200", "originated@0:200", "delivered@0:300",
         "established@0:300"}},
  };
  for (const Case& c : cases) {
    // The settings are copied before the case changes them and put back after it, so farEndAnswers
    // switched off in one case does not reach the next.
    CallBehaviour behaviour = link_.node.calls;
    c.set(link_.node.calls);
    // The calls of earlier cases are not cleared, and 200 can still start a new one. The repeated
    // invoke id 2 does not show in the answers.
    EXPECT_EQ(AnswerOf(MakeMakeCall(2, "200", c.called)), c.answer) << c.what;
    link_.node.calls = behaviour;
  }
}

// Each set is followed by a get, to show that the node keeps the state and does not merely
// acknowledge it. The refused setForwarding raises no event. Station 201 has no monitor and is
// still answered, with do-not-disturb off.
TEST_F(RequestTableTest, ForwardingDoNotDisturbAndMessageWaiting) {
  AnswerOf(MonitorStart("200"));
  Play({
      {"getForwarding", Get<GetForwardingArgument>(kGetForwarding, "200"),
       V{"result:forwarding off"}},
      {"setForwarding", SetForwarding("200", true, "300"), V{"result", "forwarding@0:on"}},
      {"getForwarding after", Get<GetForwardingArgument>(kGetForwarding, "200"),
       V{"result:forwarding on 300"}},
      {"setForwarding without a destination", SetForwarding("200", true, ""),
       V{"error:invalidForwardingDestination"}},
      {"setForwarding off", SetForwarding("200", false, ""), V{"result", "forwarding@0:off"}},
      {"setDoNotDisturb",
       SetFlag<SetDoNotDisturbArgument>(kSetDoNotDisturb, "200",
                                        &SetDoNotDisturbArgument::doNotDisturbOn, true),
       V{"result", "doNotDisturb@0:on"}},
      {"getDoNotDisturb", Get<GetDoNotDisturbArgument>(kGetDoNotDisturb, "200"),
       V{"result:doNotDisturb on"}},
      {"setMessageWaitingIndicator",
       SetFlag<SetMessageWaitingIndicatorArgument>(
           kSetMessageWaitingIndicator, "200",
           &SetMessageWaitingIndicatorArgument::messageWaitingOn, true),
       V{"result", "messageWaiting@0:on"}},
      {"getMessageWaitingIndicator",
       Get<GetMessageWaitingIndicatorArgument>(kGetMessageWaitingIndicator, "200"),
       V{"result:messageWaiting on"}},
      {"a station nobody watches", Get<GetDoNotDisturbArgument>(kGetDoNotDisturb, "201"),
       V{"result:doNotDisturb off"}},
      {"no device", Get<GetForwardingArgument>(kGetForwarding, ""), V{"error:invalidDeviceID"}},
  });
}

// 201 forwards to 202, and 202 has do-not-disturb on. A call to 202 fails at once, while a call to
// 201 is first diverted and then fails at 202, so do-not-disturb also counts for the forwarded
// target.
TEST_F(RequestTableTest, ForwardingAndDoNotDisturbChangeWhereCallsGo) {
  WatchThreeStations();
  AnswerOf(SetForwarding("201", true, "202"));
  AnswerOf(SetFlag<SetDoNotDisturbArgument>(kSetDoNotDisturb, "202",
                                            &SetDoNotDisturbArgument::doNotDisturbOn, true));
  // Both failed calls in the rows used up a number, so the call that at last rings at 202 is the
  // third.
  const CallId call3 = {0, 3};
  Play({
      {"a call to a station with do-not-disturb", MakeMakeCall(2, "200", "202"),
       V{"result", "serviceInitiated@0:200", "originated@0:200", "failed@0:202"}},
      {"a call to a forwarding station", MakeMakeCall(3, "200", "201"),
       V{"result", "serviceInitiated@0:200", "originated@0:200", "diverted@1:201>202",
         "diverted@0:201>202", "failed@0:202"}},
  });
  // With do-not-disturb off and the forwarding left on, the same call to 201 is still diverted but
  // now rings at 202.
  AnswerOf(SetFlag<SetDoNotDisturbArgument>(kSetDoNotDisturb, "202",
                                            &SetDoNotDisturbArgument::doNotDisturbOn, false));
  // The expected list is in parentheses because braces do not shield commas from the macro, which
  // would otherwise see more than two arguments.
  EXPECT_EQ(AnswerOf(MakeMakeCall(4, "200", "201")),
            (V{"result", "serviceInitiated@0:200", "originated@0:200", "diverted@1:201>202",
               "diverted@0:201>202", "delivered@0:202", "delivered@2:202"}));
  EXPECT_EQ(AnswerOf(Answer(call3, "202")),
            (V{"result", "established@0:202", "established@2:202"}));
}

// The phone has 8 buttons by default, so button 3 is found and button 9 is refused. No call has
// been made, so the hookswitch is on hook. The set requests raise an event at monitor 0, the gets
// answer with a result alone.
TEST_F(RequestTableTest, PhoneButtonsDisplayLampsHookswitchMicrophoneAndSpeaker) {
  AnswerOf(MonitorStart("200"));
  Play({
      {"buttonPress",
       SetText<ButtonPressArgument>(kButtonPress, "200", &ButtonPressArgument::button, "5"),
       V{"result", "buttonPress@0:5"}},
      {"getButtonInformation", Get<GetButtonInformationArgument>(kGetButtonInformation, "200"),
       V{"result:buttons 8"}},
      {"getButtonInformation of one button", ButtonInformation("200", "3"), V{"result:buttons 1"}},
      {"getButtonInformation of a button the phone lacks", ButtonInformation("200", "9"),
       V{"error:invalidButtonIdentifier"}},
      {"setDisplay",
       SetText<SetDisplayArgument>(kSetDisplay, "200", &SetDisplayArgument::contentsOfDisplay,
                                   "hello"),
       V{"result", "displayUpdated@0:hello"}},
      {"setLampMode", SetLamp("200", "3"), V{"result", "lampMode@0:3=3"}},
      {"getHookswitchStatus", Get<GetHookswitchStatusArgument>(kGetHookswitchStatus, "200"),
       V{"result:onHook"}},
      {"setMicrophoneMute",
       SetMute<SetMicrophoneMuteArgument>(kSetMicrophoneMute, "200",
                                          &SetMicrophoneMuteArgument::microphoneMuteOn),
       V{"result", "microphoneMute@0:on"}},
      {"getMicrophoneMute", Get<GetMicrophoneMuteArgument>(kGetMicrophoneMute, "200"),
       V{"result:microphoneMute on"}},
      {"setSpeakerMute",
       SetMute<SetSpeakerMuteArgument>(kSetSpeakerMute, "200",
                                       &SetSpeakerMuteArgument::speakerMuteOn),
       V{"result", "speakerMute@0:on"}},
      {"getSpeakerMute", Get<GetSpeakerMuteArgument>(kGetSpeakerMute, "200"),
       V{"result:speakerMute on"}},
      {"setSpeakerVolume", SetVolume("200", 70), V{"result", "speakerVolume@0:70"}},
      {"getSpeakerVolume", Get<GetSpeakerVolumeArgument>(kGetSpeakerVolume, "200"),
       V{"result:speakerVolume 70"}},
  });
}

// No monitor is started, as these requests answer with a result and raise no event. The table runs
// on the default settings first, so it has to come before the changes below.
TEST_F(RequestTableTest, CapabilitiesDeviceInformationAndTheHeartbeatEscape) {
  Play({
      {"getSwitchingFunctionCapabilities", SwitchingCapabilities(), V{"result:PBXSIM by korvane"}},
      {"getLogicalDeviceInformation",
       Get<GetLogicalDeviceInformationArgument>(kGetLogicalDeviceInformation, "200"),
       V{"result:category 5"}},
      {"getPhysicalDeviceInformation",
       Get<GetPhysicalDeviceInformationArgument>(kGetPhysicalDeviceInformation, "200"),
       V{"result:category 5 station buttons 8"}},
      {"the MAINT heartbeat escape", HeartbeatOn(), V{"result:heartbeat 1"}},
  });
  // The settings are changed after the handlers have already answered once. The checks below show
  // that the next request uses the new values without a new fixture.
  link_.node.calls.switchingSubDomainName = "NODE7";
  link_.node.calls.buttons = 2;
  EXPECT_EQ(AnswerOf(SwitchingCapabilities()), V{"result:NODE7 by korvane"});
  EXPECT_EQ(AnswerOf(Get<GetButtonInformationArgument>(kGetButtonInformation, "200")),
            V{"result:buttons 2"});
}

}  // namespace
}  // namespace korvane::pbx_node_sim
