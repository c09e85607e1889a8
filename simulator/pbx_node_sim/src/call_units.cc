// The monitor, makeCall and call event units of units.h.
#include <memory>

#include "korvane/codec_units/csta_units.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;
namespace units = codec::units;

namespace {

void SetOctets(asn1::AsnOcts& target, std::span<const std::uint8_t> octets) {
  target.Init(octets.data(), octets.size(), true);
}

// Names a connection by its call id alone, with no device. CallModel::CallOf takes only the form
// with both, so a peer has to add the device before it can control the call.
void CallConnection(ConnectionID& connection, std::span<const std::uint8_t> callId) {
  SetOctets(connection.mutable_callID(), callId);
}

template <class Choice>
void DeviceChoice(Choice& device, std::string_view digits) {
  // The new number is handed to the choice; nothing here deletes it.
  device.set_allocated_deviceIdentifier(csta::NewDialingNumber(digits));
}

// Called for its effect alone: the accessor selects notKnown in the choice, and the returned
// member needs no filling.
void NoRedirection(RedirectionDeviceID& device) { device.mutable_notKnown(); }

// Fills the members the four call events share in shape: connection, subject, calling and
// called device, no redirection.
template <class Event>
void DeliveryEvent(Event& event, std::span<const std::uint8_t> callId, std::string_view subject,
                   std::string_view calling, std::string_view called, int cause) {
  // A delivered event has connection and alertingDevice where an established one has
  // establishedConnection and answeringDevice. The test is made at compile time, so each event
  // type needs only the accessors of its own branch.
  if constexpr (requires { event.connection; }) {
    CallConnection(event.mutable_connection(), callId);
    DeviceChoice(event.mutable_alertingDevice(), subject);
  } else {
    CallConnection(event.mutable_establishedConnection(), callId);
    DeviceChoice(event.mutable_answeringDevice(), subject);
  }
  DeviceChoice(event.mutable_callingDevice(), calling);
  DeviceChoice(event.mutable_calledDevice(), called);
  NoRedirection(event.mutable_lastRedirectionDevice());
  event.cause = cause;
}

// Builds the event of a call the model does not keep, so everything comes from the id and the two
// numbers. The caller takes over the returned object; an event without a case gives null.
CallControlEvents1* CallEvent(int event, std::span<const std::uint8_t> callId,
                              std::string_view calling, std::string_view called) {
  // The unique_ptr frees the object on the default path; release gives it up only once it is
  // filled.
  auto family = std::make_unique<CallControlEvents1>();
  switch (event) {
    case CallControlEvents1::originatedCid: {
      OriginatedEvent& originated = family->mutable_originated();
      CallConnection(originated.mutable_originatedConnection(), callId);
      DeviceChoice(originated.mutable_callingDevice(), calling);
      DeviceChoice(originated.mutable_calledDevice(), called);
      originated.cause = EventCause::newCall;
      break;
    }
    case CallControlEvents1::deliveredCid:
      DeliveryEvent(family->mutable_delivered(), callId, called, calling, called,
                    EventCause::newCall);
      break;
    case CallControlEvents1::establishedCid:
      DeliveryEvent(family->mutable_established(), callId, called, calling, called,
                    EventCause::newCall);
      break;
    // The called device is the one that releases, so a played call ends with the far end hanging
    // up.
    case CallControlEvents1::connectionClearedCid: {
      ConnectionClearedEvent& cleared = family->mutable_connectionCleared();
      CallConnection(cleared.mutable_droppedConnection(), callId);
      DeviceChoice(cleared.mutable_releasingDevice(), called);
      cleared.cause = EventCause::normalClearing;
      break;
    }
    case CallControlEvents1::heldCid: {
      HeldEvent& held = family->mutable_held();
      CallConnection(held.mutable_heldConnection(), callId);
      DeviceChoice(held.mutable_holdingDevice(), calling);
      held.cause = EventCause::newCall;
      break;
    }
    default:
      return nullptr;
  }
  return family.release();
}

// Names a connection by call id and static device number, the form CallModel::CallOf reads back. A
// peer can therefore copy it from an event into an answerCall, holdCall or the like.
void PartyConnection(ConnectionID& connection, std::span<const std::uint8_t> callId,
                     std::string_view device) {
  ConnectionIDSeq& both = connection.mutable_both();
  // The size has to go along because an id may contain zero octets: {0x00, 0x01} would be cut to
  // nothing if it were read as a C string.
  both.callID.Init(reinterpret_cast<const char*>(callId.data()), callId.size());
  both.mutable_deviceID().set_allocated_staticID(csta::NewDialingNumber(device));
}

}  // namespace

// The caller takes over the returned connection.
ConnectionID* NewPartyConnection(std::span<const std::uint8_t> callId, std::string_view device) {
  auto connection = std::make_unique<ConnectionID>();
  PartyConnection(*connection, callId, device);
  return connection.release();
}

CSTAMsg MakeResult(std::int32_t invokeId, int operation, asn1::AsnType* result) {
  return units::Result(invokeId, operation, result);
}

namespace {

// One entry per party of the call: its new connection and its number.
void AddConnections(asn1::AsnList<ConnectionListSeq>& list, const ConnectionEventFields& f) {
  // Every entry carries the same call id and differs in its device: parties 20, 21 and 22 give
  // three entries. With no parties the list stays empty.
  for (const std::string& party : f.parties) {
    ConnectionListSeq* entry = list.Append();
    PartyConnection(entry->mutable_newConnection(), f.callId, party);
    entry->mutable_endpoint().set_allocated_deviceID(csta::NewDialingNumber(party));
  }
}

// The members every event of a kept call has: its connection, its own device and its cause.
template <class Event>
Event& ConnectionEvent(Event& event, ConnectionID& (Event::*connection)(),
                       SubjectDeviceID& (Event::*subject)(), const ConnectionEventFields& f,
                       int cause) {
  // The accessors come in as member pointers because each event type names its connection and
  // subject differently. Returning the event lets a caller wrap this call in CallParties.
  PartyConnection((event.*connection)(), f.callId, f.device);
  DeviceChoice((event.*subject)(), f.device);
  event.cause = cause;
  return event;
}

// For the events that also name both ends of the call; held, retrieved, serviceInitiated and
// connectionCleared are built without it. A diverted event goes through it too, so its last
// redirection device is also notKnown.
template <class Event>
void CallParties(Event& event, const ConnectionEventFields& f) {
  DeviceChoice(event.mutable_callingDevice(), f.calling);
  DeviceChoice(event.mutable_calledDevice(), f.called);
  NoRedirection(event.mutable_lastRedirectionDevice());
}

// Builds the event of a kept call. Unlike in CallEvent, the subject is f.device and not derived
// from the calling or called number, so the same event can be about any party. The caller takes
// over the result.
CallControlEvents1* KeptCallEvent(int event, const ConnectionEventFields& f) {
  auto family = std::make_unique<CallControlEvents1>();
  switch (event) {
    case CallControlEvents1::serviceInitiatedCid:
      ConnectionEvent(family->mutable_serviceInitiated(),
                      &ServiceInitiatedEvent::mutable_initiatedConnection,
                      &ServiceInitiatedEvent::mutable_initiatingDevice, f, EventCause::newCall);
      break;
    // ConnectionEvent does not fit here, as this event has no separate subject member: f.device
    // shows only in the connection, beside the calling and called numbers.
    case CallControlEvents1::originatedCid: {
      OriginatedEvent& originated = family->mutable_originated();
      PartyConnection(originated.mutable_originatedConnection(), f.callId, f.device);
      DeviceChoice(originated.mutable_callingDevice(), f.calling);
      DeviceChoice(originated.mutable_calledDevice(), f.called);
      originated.cause = EventCause::newCall;
      break;
    }
    case CallControlEvents1::deliveredCid:
      CallParties(ConnectionEvent(family->mutable_delivered(), &DeliveredEvent::mutable_connection,
                                  &DeliveredEvent::mutable_alertingDevice, f, EventCause::newCall),
                  f);
      break;
    case CallControlEvents1::establishedCid:
      CallParties(
          ConnectionEvent(family->mutable_established(),
                          &EstablishedEvent::mutable_establishedConnection,
                          &EstablishedEvent::mutable_answeringDevice, f, EventCause::newCall),
          f);
      break;
    case CallControlEvents1::connectionClearedCid:
      ConnectionEvent(
          family->mutable_connectionCleared(), &ConnectionClearedEvent::mutable_droppedConnection,
          &ConnectionClearedEvent::mutable_releasingDevice, f, EventCause::normalClearing);
      break;
    // The cause is all that tells a hold made for a consultation from a plain one.
    case CallControlEvents1::heldCid:
      ConnectionEvent(family->mutable_held(), &HeldEvent::mutable_heldConnection,
                      &HeldEvent::mutable_holdingDevice, f,
                      f.consultation ? EventCause::consultation : EventCause::newCall);
      break;
    case CallControlEvents1::retrievedCid:
      ConnectionEvent(family->mutable_retrieved(), &RetrievedEvent::mutable_retrievedConnection,
                      &RetrievedEvent::mutable_retrievingDevice, f, EventCause::newCall);
      break;
    case CallControlEvents1::transferredCid: {
      TransferredEvent& transferred = family->mutable_transferred();
      PartyConnection(transferred.mutable_primaryOldCall(), f.callId, f.device);
      // An empty id means there is no second old call to report to this monitor, so the member is
      // left unset and not sent as an empty connection.
      if (!f.secondaryOldCallId.empty())
        PartyConnection(transferred.mutable_secondaryOldCall(), f.secondaryOldCallId, f.device);
      DeviceChoice(transferred.mutable_transferringDevice(), f.device);
      // The meaning of f.other depends on the event: the device transferred to here, the added
      // party in a conference, the new destination in a diversion.
      DeviceChoice(transferred.mutable_transferredToDevice(), f.other);
      AddConnections(transferred.transferredConnections, f);
      transferred.cause = f.singleStep ? EventCause::singleStepTransfer : EventCause::transfer;
      break;
    }
    case CallControlEvents1::conferencedCid: {
      ConferencedEvent& conferenced = family->mutable_conferenced();
      PartyConnection(conferenced.mutable_primaryOldCall(), f.callId, f.device);
      if (!f.secondaryOldCallId.empty())
        PartyConnection(conferenced.mutable_secondaryOldCall(), f.secondaryOldCallId, f.device);
      DeviceChoice(conferenced.mutable_conferencingDevice(), f.device);
      DeviceChoice(conferenced.mutable_addedParty(), f.other);
      AddConnections(conferenced.conferenceConnections, f);
      conferenced.cause = EventCause::conference;
      break;
    }
    // If 20 calls 21 and 21 forwards to 22, Deliver makes 21 the diverting device and 22 the new
    // destination, while calling and called stay 20 and 21.
    case CallControlEvents1::divertedCid: {
      DivertedEvent& diverted = family->mutable_diverted();
      PartyConnection(diverted.mutable_connection(), f.callId, f.device);
      DeviceChoice(diverted.mutable_divertingDevice(), f.device);
      DeviceChoice(diverted.mutable_newDestination(), f.other);
      CallParties(diverted, f);
      diverted.cause = EventCause::redirected;
      break;
    }
    // The cause is busy for each failed event, so a device refusing calls through doNotDisturb
    // looks to the peer like a busy one.
    case CallControlEvents1::failedCid:
      CallParties(ConnectionEvent(family->mutable_failed(), &FailedEvent::mutable_failedConnection,
                                  &FailedEvent::mutable_failingDevice, f, EventCause::busy),
                  f);
      break;
    // The device the call waits at is itself reported as the queue.
    case CallControlEvents1::queuedCid:
      CallParties(ConnectionEvent(family->mutable_queued(), &QueuedEvent::mutable_queuedConnection,
                                  &QueuedEvent::mutable_queue, f, EventCause::newCall),
                  f);
      break;
    // The result goes straight into an event report, so callers have to pass one of the events
    // above.
    default:
      return nullptr;
  }
  return family.release();
}

// Wraps a filled event for one monitor; the cross reference tells the peer which of its monitors
// it belongs to. The events object is handed to the argument and the argument to the invoke, so a
// caller must not delete it.
CSTAMsg EventReport(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                    CallControlEvents1* events) {
  auto* argument = new CSTAEventReportArgument;
  argument->crossRefIdentifier.Init(reinterpret_cast<const char*>(crossRef.data()),
                                    crossRef.size());
  argument->mutable_eventSpecificInfo().set_allocated_callControlEvents(events);
  return units::Invoke(invokeId, CSTA3V6::kCSTAEventReport, argument);
}

}  // namespace

// The device goes into the deviceObject choice, the only monitor object StartMonitor accepts. With
// a null filter the optional member is left unset.
CSTAMsg MakeMonitorStart(std::int32_t invokeId, std::string_view device,
                         const MonitorFilter* filter) {
  auto* argument = new MonitorStartArgument;
  argument->mutable_monitorObject().set_allocated_deviceObject(csta::NewDialingNumber(device));
  if (filter != nullptr) argument->set_requestedMonitorFilter(*filter);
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

// Answers a request that has nothing to report beyond success. The two monitor operations still
// get a result object of their own type, while the call-control ones, such as holdCall, get a null
// result.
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
  // Despite its name, this member of the result is a connection: it carries the id of the new call
  // and no device number.
  CallConnection(result->mutable_callingDevice(), callId);
  return units::Result(invokeId, CSTA3V6::kMakeCall, result);
}

// For calls played through without being kept: the connection in the event carries the call id
// alone. Each call needs an invoke id of its own.
CSTAMsg MakeCallEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef, int event,
                      std::span<const std::uint8_t> callId, std::string_view calling,
                      std::string_view called) {
  return EventReport(invokeId, crossRef, CallEvent(event, callId, calling, called));
}

// For calls kept in the model: the connection names the call and the device, so the peer can use
// it in later requests.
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
  // Selecting snapshotData is enough: the list in it stays empty, which reports a device with no
  // calls. Without this the choice would be left unset.
  result->mutable_crossRefIDorSnapshotData().mutable_snapshotData();
  return units::Result(invokeId, CSTA3V6::kSnapshotDevice, result);
}

}  // namespace korvane::pbx_node_sim
