// The monitor, makeCall and call event units of units.h.
#include "korvane/codec_units/csta_units.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;
namespace units = codec::units;

namespace {

asn1::AsnOcts* OctetsOf(std::span<const std::uint8_t> octets) {
  return new asn1::AsnOcts(octets.data(), octets.size());
}

ConnectionID* CallConnection(std::span<const std::uint8_t> callId) {
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::callIDCid;
  connection->callID = OctetsOf(callId);
  return connection;
}

template <class Choice>
Choice* DeviceChoice(std::string_view digits) {
  auto* device = new Choice;
  device->choiceId = Choice::deviceIdentifierCid;
  device->deviceIdentifier = csta::NewDialingNumber(digits);
  return device;
}

RedirectionDeviceID* NoRedirection() {
  auto* device = new RedirectionDeviceID;
  device->choiceId = RedirectionDeviceID::notKnownCid;
  device->notKnown = new asn1::AsnNull;
  return device;
}

// Fills the members the four call events share in shape: connection, subject, calling and
// called device, no redirection.
template <class Event>
Event* DeliveryEvent(std::span<const std::uint8_t> callId, std::string_view subject,
                     std::string_view calling, std::string_view called, int cause) {
  auto* event = new Event;
  if constexpr (requires { event->connection; }) {
    event->connection = CallConnection(callId);
    event->alertingDevice = DeviceChoice<SubjectDeviceID>(subject);
  } else {
    event->establishedConnection = CallConnection(callId);
    event->answeringDevice = DeviceChoice<SubjectDeviceID>(subject);
  }
  event->callingDevice = DeviceChoice<CallingDeviceID>(calling);
  event->calledDevice = DeviceChoice<CalledDeviceID>(called);
  event->lastRedirectionDevice = NoRedirection();
  event->cause = cause;
  return event;
}

CallControlEvents1* CallEvent(int event, std::span<const std::uint8_t> callId,
                              std::string_view calling, std::string_view called) {
  auto* family = new CallControlEvents1;
  family->choiceId = static_cast<CallControlEvents1::ChoiceIdEnum>(event);
  switch (event) {
    case CallControlEvents1::originatedCid: {
      auto* originated = family->originated = new OriginatedEvent;
      originated->originatedConnection = CallConnection(callId);
      originated->callingDevice = DeviceChoice<SubjectDeviceID>(calling);
      originated->calledDevice = DeviceChoice<CalledDeviceID>(called);
      originated->cause = EventCause::newCall;
      break;
    }
    case CallControlEvents1::deliveredCid:
      family->delivered =
          DeliveryEvent<DeliveredEvent>(callId, called, calling, called, EventCause::newCall);
      break;
    case CallControlEvents1::establishedCid:
      family->established =
          DeliveryEvent<EstablishedEvent>(callId, called, calling, called, EventCause::newCall);
      break;
    case CallControlEvents1::connectionClearedCid: {
      auto* cleared = family->connectionCleared = new ConnectionClearedEvent;
      cleared->droppedConnection = CallConnection(callId);
      cleared->releasingDevice = DeviceChoice<SubjectDeviceID>(called);
      cleared->cause = EventCause::normalClearing;
      break;
    }
    case CallControlEvents1::heldCid: {
      auto* held = family->held = new HeldEvent;
      held->heldConnection = CallConnection(callId);
      held->holdingDevice = DeviceChoice<SubjectDeviceID>(calling);
      held->cause = EventCause::newCall;
      break;
    }
    default:
      delete family;
      return nullptr;
  }
  return family;
}

}  // namespace

ConnectionID* NewPartyConnection(std::span<const std::uint8_t> callId, std::string_view device) {
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::bothCid;
  connection->both = new ConnectionIDSeq;
  connection->both->callID.Init(reinterpret_cast<const char*>(callId.data()), callId.size());
  connection->both->deviceID = new LocalDeviceID;
  connection->both->deviceID->choiceId = LocalDeviceID::staticIDCid;
  connection->both->deviceID->staticID = csta::NewDialingNumber(device);
  return connection;
}

CSTAMsg MakeResult(std::int32_t invokeId, int operation, asn1::AsnType* result) {
  return units::Result(invokeId, operation, result);
}

namespace {

ConnectionID* PartyConnection(std::span<const std::uint8_t> callId, std::string_view device) {
  return NewPartyConnection(callId, device);
}

// One entry per party of the call: its new connection and its number.
void AddConnections(asn1::AsnList<ConnectionListSeq>& list, const ConnectionEventFields& f) {
  for (const std::string& party : f.parties) {
    ConnectionListSeq* entry = list.Append();
    entry->newConnection = PartyConnection(f.callId, party);
    entry->endpoint = new ConnectionListSeqChoice;
    entry->endpoint->choiceId = ConnectionListSeqChoice::deviceIDCid;
    entry->endpoint->deviceID = csta::NewDialingNumber(party);
  }
}

// The members every event of a kept call has: its connection, its own device and its cause.
template <class Event>
Event* ConnectionEvent(ConnectionID* Event::*connection, SubjectDeviceID* Event::*subject,
                       const ConnectionEventFields& f, int cause) {
  auto* event = new Event;
  event->*connection = PartyConnection(f.callId, f.device);
  event->*subject = DeviceChoice<SubjectDeviceID>(f.device);
  event->cause = cause;
  return event;
}

template <class Event>
void CallParties(Event& event, const ConnectionEventFields& f) {
  event.callingDevice = DeviceChoice<CallingDeviceID>(f.calling);
  event.calledDevice = DeviceChoice<CalledDeviceID>(f.called);
  event.lastRedirectionDevice = NoRedirection();
}

CallControlEvents1* KeptCallEvent(int event, const ConnectionEventFields& f) {
  auto* family = new CallControlEvents1;
  family->choiceId = static_cast<CallControlEvents1::ChoiceIdEnum>(event);
  switch (event) {
    case CallControlEvents1::serviceInitiatedCid:
      family->serviceInitiated =
          ConnectionEvent(&ServiceInitiatedEvent::initiatedConnection,
                          &ServiceInitiatedEvent::initiatingDevice, f, EventCause::newCall);
      break;
    case CallControlEvents1::originatedCid: {
      auto* originated = family->originated = new OriginatedEvent;
      originated->originatedConnection = PartyConnection(f.callId, f.device);
      originated->callingDevice = DeviceChoice<SubjectDeviceID>(f.calling);
      originated->calledDevice = DeviceChoice<CalledDeviceID>(f.called);
      originated->cause = EventCause::newCall;
      break;
    }
    case CallControlEvents1::deliveredCid:
      family->delivered = ConnectionEvent(&DeliveredEvent::connection,
                                          &DeliveredEvent::alertingDevice, f, EventCause::newCall);
      CallParties(*family->delivered, f);
      break;
    case CallControlEvents1::establishedCid:
      family->established =
          ConnectionEvent(&EstablishedEvent::establishedConnection,
                          &EstablishedEvent::answeringDevice, f, EventCause::newCall);
      CallParties(*family->established, f);
      break;
    case CallControlEvents1::connectionClearedCid:
      family->connectionCleared =
          ConnectionEvent(&ConnectionClearedEvent::droppedConnection,
                          &ConnectionClearedEvent::releasingDevice, f, EventCause::normalClearing);
      break;
    case CallControlEvents1::heldCid:
      family->held =
          ConnectionEvent(&HeldEvent::heldConnection, &HeldEvent::holdingDevice, f,
                          f.consultation ? EventCause::consultation : EventCause::newCall);
      break;
    case CallControlEvents1::retrievedCid:
      family->retrieved =
          ConnectionEvent(&RetrievedEvent::retrievedConnection, &RetrievedEvent::retrievingDevice,
                          f, EventCause::newCall);
      break;
    case CallControlEvents1::transferredCid: {
      auto* transferred = family->transferred = new TransferredEvent;
      transferred->primaryOldCall = PartyConnection(f.callId, f.device);
      if (!f.secondaryOldCallId.empty())
        transferred->secondaryOldCall = PartyConnection(f.secondaryOldCallId, f.device);
      transferred->transferringDevice = DeviceChoice<SubjectDeviceID>(f.device);
      transferred->transferredToDevice = DeviceChoice<SubjectDeviceID>(f.other);
      AddConnections(transferred->transferredConnections, f);
      transferred->cause = f.singleStep ? EventCause::singleStepTransfer : EventCause::transfer;
      break;
    }
    case CallControlEvents1::conferencedCid: {
      auto* conferenced = family->conferenced = new ConferencedEvent;
      conferenced->primaryOldCall = PartyConnection(f.callId, f.device);
      if (!f.secondaryOldCallId.empty())
        conferenced->secondaryOldCall = PartyConnection(f.secondaryOldCallId, f.device);
      conferenced->conferencingDevice = DeviceChoice<SubjectDeviceID>(f.device);
      conferenced->addedParty = DeviceChoice<SubjectDeviceID>(f.other);
      AddConnections(conferenced->conferenceConnections, f);
      conferenced->cause = EventCause::conference;
      break;
    }
    case CallControlEvents1::divertedCid: {
      auto* diverted = family->diverted = new DivertedEvent;
      diverted->connection = PartyConnection(f.callId, f.device);
      diverted->divertingDevice = DeviceChoice<SubjectDeviceID>(f.device);
      diverted->newDestination = DeviceChoice<SubjectDeviceID>(f.other);
      CallParties(*diverted, f);
      diverted->cause = EventCause::redirected;
      break;
    }
    case CallControlEvents1::failedCid:
      family->failed = ConnectionEvent(&FailedEvent::failedConnection, &FailedEvent::failingDevice,
                                       f, EventCause::busy);
      CallParties(*family->failed, f);
      break;
    case CallControlEvents1::queuedCid:
      family->queued = ConnectionEvent(&QueuedEvent::queuedConnection, &QueuedEvent::queue, f,
                                       EventCause::newCall);
      CallParties(*family->queued, f);
      break;
    default:
      delete family;
      return nullptr;
  }
  return family;
}

CSTAMsg EventReport(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                    CallControlEvents1* events) {
  auto* argument = new CSTAEventReportArgument;
  argument->crossRefIdentifier.Init(reinterpret_cast<const char*>(crossRef.data()),
                                    crossRef.size());
  argument->eventSpecificInfo = new EventSpecificInfo;
  argument->eventSpecificInfo->choiceId = EventSpecificInfo::callControlEventsCid;
  argument->eventSpecificInfo->callControlEvents = events;
  return units::Invoke(invokeId, CSTA3V6::kCSTAEventReport, argument);
}

}  // namespace

CSTAMsg MakeMonitorStart(std::int32_t invokeId, std::string_view device,
                         const MonitorFilter* filter) {
  auto* argument = new MonitorStartArgument;
  argument->monitorObject = new CSTAObject;
  argument->monitorObject->choiceId = CSTAObject::deviceObjectCid;
  argument->monitorObject->deviceObject = csta::NewDialingNumber(device);
  if (filter != nullptr) argument->requestedMonitorFilter = new MonitorFilter(*filter);
  return units::Invoke(invokeId, CSTA3V6::kMonitorStart, argument);
}

CSTAMsg MakeMonitorStartResult(std::int32_t invokeId, std::span<const std::uint8_t> crossRef) {
  return units::MonitorStartResult(invokeId, crossRef);
}

CSTAMsg MakeChangeMonitorFilter(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                                const MonitorFilter& filter) {
  return units::ChangeMonitorFilter(invokeId, crossRef, filter);
}

CSTAMsg MakeMonitorStop(std::int32_t invokeId, std::span<const std::uint8_t> crossRef) {
  return units::MonitorStop(invokeId, crossRef);
}

CSTAMsg MakeNoDataResult(std::int32_t invokeId, int operation) {
  if (operation == CSTA3V6::kMonitorStop) return units::MonitorStopResult(invokeId);
  if (operation == CSTA3V6::kChangeMonitorFilter) {
    return units::Result(invokeId, operation, new ChangeMonitorFilterResult);
  }
  return units::Result(invokeId, operation, nullptr);
}

CSTAMsg MakeMakeCall(std::int32_t invokeId, std::string_view calling, std::string_view called) {
  auto* argument = new MakeCallArgument;
  argument->callingDevice = csta::NewDialingNumber(calling);
  argument->calledDirectoryNumber = csta::NewDialingNumber(called);
  return units::Invoke(invokeId, CSTA3V6::kMakeCall, argument);
}

CSTAMsg MakeMakeCallResult(std::int32_t invokeId, std::span<const std::uint8_t> callId) {
  auto* result = new MakeCallResult;
  result->callingDevice = CallConnection(callId);
  return units::Result(invokeId, CSTA3V6::kMakeCall, result);
}

CSTAMsg MakeCallEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef, int event,
                      std::span<const std::uint8_t> callId, std::string_view calling,
                      std::string_view called) {
  return EventReport(invokeId, crossRef, CallEvent(event, callId, calling, called));
}

CSTAMsg MakeConnectionEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                            int event, const ConnectionEventFields& fields) {
  return EventReport(invokeId, crossRef, KeptCallEvent(event, fields));
}

CSTAMsg MakeSnapshotDevice(std::int32_t invokeId, std::string_view device) {
  auto* argument = new SnapshotDeviceArgument;
  argument->snapshotObject = csta::NewDialingNumber(device);
  return units::Invoke(invokeId, CSTA3V6::kSnapshotDevice, argument);
}

CSTAMsg MakeEmptySnapshotResult(std::int32_t invokeId) {
  auto* result = new SnapshotDeviceResult;
  result->crossRefIDorSnapshotData = new SnapshotDeviceResultChoice;
  result->crossRefIDorSnapshotData->choiceId = SnapshotDeviceResultChoice::snapshotDataCid;
  result->crossRefIDorSnapshotData->snapshotData = new asn1::AsnList<SnapshotDeviceResponseInfo>;
  return units::Result(invokeId, CSTA3V6::kSnapshotDevice, result);
}

}  // namespace korvane::pbx_node_sim
