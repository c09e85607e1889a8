/*
 * Plays the node's call control on a link. OnUnit turns a ROSE invoke into a Request and offers it
 * to the Answer methods until one takes it. Monitors and kept calls live in model_, settings per
 * device in features_, and later requests act on what earlier ones left there. PlaceCall either
 * plays a call to its end at once or keeps it in the model, where Deliver brings in the called
 * device and ControlCall changes or clears its parties. The result of a new call or of a
 * connection request goes out before the events it causes.
 */
#include "korvane/pbx_node_sim/call_control_handler.h"

#include <algorithm>

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

namespace {

using namespace CSTA3V6;

// Copies the octets into a vector, so that they can be looked up among the model's cross
// references.
std::vector<std::uint8_t> OctetsOf(const asn1::AsnOcts& octets) {
  return {octets.Octets(), octets.Octets() + octets.Length()};
}

// The cross reference of a monitor request; null when the argument is not of its class.
template <class Argument>
const MonitorCrossRefID* CrossRefOf(const asn1::AsnType* argument) {
  // A dynamic_cast of a null pointer gives null, so a missing argument is treated like one of the
  // wrong class.
  const auto* typed = dynamic_cast<const Argument*>(argument);
  return typed != nullptr ? &typed->crossRefIdentifier : nullptr;
}

// The outside line's access digit: such a number leaves the node through a trunk.
constexpr char kTrunkDigit = '0';

// The connection a call-control request names; null when the argument is not of its class.
const ConnectionID* ConnectionOf(int operation, const asn1::AsnType* argument) {
  // Null from a mismatched argument or from the connection member itself takes the same way:
  // CallOf finds no call and the peer gets invalidConnectionID.
  switch (operation) {
    case CSTA3V6::kAnswerCall:
      if (const auto* a = dynamic_cast<const AnswerCallArgument*>(argument))
        return a->callToBeAnswered;
      break;
    case CSTA3V6::kClearConnection:
      if (const auto* a = dynamic_cast<const ClearConnectionArgument*>(argument))
        return a->connectionToBeCleared;
      break;
    case CSTA3V6::kHoldCall:
      if (const auto* a = dynamic_cast<const HoldCallArgument*>(argument)) return a->callToBeHeld;
      break;
    case CSTA3V6::kRetrieveCall:
      if (const auto* a = dynamic_cast<const RetrieveCallArgument*>(argument))
        return a->callToBeRetrieved;
      break;
    default:
      break;
  }
  return nullptr;
}

// The default stands for clearConnection, the one other operation that AnswerMonitor passes to
// ControlCall.
int EventOfRequest(int operation) {
  switch (operation) {
    case CSTA3V6::kAnswerCall:
      return CallControlEvents1::establishedCid;
    case CSTA3V6::kHoldCall:
      return CallControlEvents1::heldCid;
    case CSTA3V6::kRetrieveCall:
      return CallControlEvents1::retrievedCid;
    default:
      return CallControlEvents1::connectionClearedCid;
  }
}

// The state a request needs its party in; kInitiated where any state will do.
PartyState StateOfRequest(int operation) {
  // A clearConnection falls to the default, and ControlCall skips its state check for kInitiated,
  // so a party can be cleared while it is alerting, connected, held or queued.
  switch (operation) {
    case CSTA3V6::kAnswerCall:
      return PartyState::kAlerting;
    case CSTA3V6::kHoldCall:
      return PartyState::kConnected;
    case CSTA3V6::kRetrieveCall:
      return PartyState::kHeld;
    default:
      return PartyState::kInitiated;
  }
}

bool Listed(const std::vector<std::string>& devices, const std::string& device) {
  return std::find(devices.begin(), devices.end(), device) != devices.end();
}

}  // namespace

HandlerFactory CallControlHandler::Factory() {
  return [] { return std::make_unique<CallControlHandler>(); };
}

bool CallControlHandler::OnUnit(PbxLink& link, const codec::CSTAMsg& unit) {
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid || unit.rOSE->roiv_apdu == nullptr) {
    return false;
  }
  const ROIVapdu& invoke = *unit.rOSE->roiv_apdu;
  const Request request{link, invoke.invokeID, static_cast<int>(invoke.operation_value),
                        invoke.argument};
  // The first method that returns true has taken the request and the later ones are not called, so
  // a request is not answered twice.
  return AnswerMonitor(request) || AnswerConsultation(request) || AnswerRedirect(request) ||
         AnswerDeviceFeature(request);
}

bool CallControlHandler::AnswerMonitor(const Request& request) {
  PbxLink& link = request.link;
  const MonitorCrossRefID* crossRef = nullptr;
  switch (request.operation) {
    case CSTA3V6::kMonitorStart:
      StartMonitor(request);
      return true;
    case CSTA3V6::kMakeCall:
      PlaceCall(request);
      return true;
    case CSTA3V6::kAnswerCall:
    case CSTA3V6::kClearConnection:
    case CSTA3V6::kHoldCall:
    case CSTA3V6::kRetrieveCall:
      ControlCall(request);
      return true;
    case CSTA3V6::kSnapshotDevice:
      link.Send(MakeEmptySnapshotResult(request.invokeId));
      return true;
    case CSTA3V6::kChangeMonitorFilter:
      crossRef = CrossRefOf<ChangeMonitorFilterArgument>(request.argument);
      break;
    case CSTA3V6::kMonitorStop:
      crossRef = CrossRefOf<MonitorStopArgument>(request.argument);
      break;
    default:
      return false;
  }
  // Only changeMonitorFilter and monitorStop get here; the other cases have returned. A second
  // monitorStop for the same cross reference gets the error, because the first one removed the
  // monitor.
  if (crossRef == nullptr || !model_.HasMonitor(OctetsOf(*crossRef))) {
    link.Send(MakeGenericError(request.invokeId));
    return true;
  }
  if (request.operation == CSTA3V6::kMonitorStop) model_.RemoveMonitor(OctetsOf(*crossRef));
  link.Send(MakeNoDataResult(request.invokeId, request.operation));
  return true;
}

void CallControlHandler::StartMonitor(const Request& request) {
  const auto* argument = dynamic_cast<const MonitorStartArgument*>(request.argument);
  if (argument == nullptr || argument->monitorObject == nullptr ||
      argument->monitorObject->choiceId != CSTAObject::deviceObjectCid) {
    request.link.Send(MakeGenericError(request.invokeId));
    return;
  }
  // A device that is already monitored gets a further cross reference, and its events then go out
  // once per monitor.
  const CrossRef crossRef =
      model_.AddMonitor(DialingNumberOf(argument->monitorObject->deviceObject));
  request.link.Send(MakeMonitorStartResult(request.invokeId, crossRef));
}

void CallControlHandler::PlaceCall(const Request& request) {
  PbxLink& link = request.link;
  const auto* argument = dynamic_cast<const MakeCallArgument*>(request.argument);
  if (argument == nullptr) {
    link.Send(MakeGenericError(request.invokeId));
    return;
  }
  const std::string calling = DialingNumberOf(argument->callingDevice);
  const std::string called = DialingNumberOf(argument->calledDirectoryNumber);
  if (calling.empty() || called.empty()) {
    link.Send(MakeError(request.invokeId, UniversalFailure::operationCid,
                        OperationErrors::invalidDeviceID));
    return;
  }
  CallId dialTone;
  // A caller with a party still in kInitiated already has a call waiting for digits, so the number
  // is dialled in that call and no new one is opened. No result has been sent at this point, which
  // is why DialOn gets the invoke id.
  if (Call* waiting = model_.CallWith(calling, PartyState::kInitiated, &dialTone)) {
    DialOn(link, request.invokeId, dialTone, *waiting, called);
    return;
  }
  const CallId id = model_.NewCallId();
  // The result comes first so that the peer knows the call id before the first event names it.
  link.Send(MakeMakeCallResult(request.invokeId, id));
  const CallBehaviour behaviour = link.behaviour().calls;
  // A call is kept when something can still happen to it. With farEndClears and farEndAnswers set,
  // a call from 20 to 30 is played through at once if 30 has no monitor and is in neither list; a
  // call to 012 is kept because it starts with kTrunkDigit.
  const bool stays = model_.IsWatched(called) || called.starts_with(kTrunkDigit) ||
                     !behaviour.farEndClears || !behaviour.farEndAnswers ||
                     Listed(behaviour.busyDevices, called) ||
                     Listed(behaviour.queueDevices, called);
  if (!stays) {
    PlayUnwatchedCall(link, id, calling, called);
    return;
  }
  // The call starts with the caller as its only party; Deliver adds the called device if it can be
  // reached. The returned reference is to the stored call, so the changes made in Deliver stay in
  // the model.
  Call& call = model_.Keep(id, Call{calling, called, {{calling, PartyState::kConnected}}});
  if (behaviour.serviceInitiatedFirst) {
    model_.Tell(link, calling, CallControlEvents1::serviceInitiatedCid, id, call, calling);
  }
  model_.Tell(link, calling, CallControlEvents1::originatedCid, id, call, calling);
  Deliver(link, id, call, called);
}

void CallControlHandler::PlayUnwatchedCall(PbxLink& link, const CallId& id,
                                           const std::string& calling, const std::string& called) {
  // Each monitor of the caller gets the whole life of the call in order, ending with
  // connectionCleared. The call never enters the model, so a later request that names its id finds
  // nothing.
  model_.ForEachMonitorOf(calling, [&](const CrossRef& crossRef) {
    for (int event :
         {CallControlEvents1::originatedCid, CallControlEvents1::deliveredCid,
          CallControlEvents1::establishedCid, CallControlEvents1::connectionClearedCid}) {
      link.Send(MakeCallEvent(link.NextInvokeId(), crossRef, event, id, calling, called));
    }
  });
}

void CallControlHandler::Deliver(PbxLink& link, const CallId& id, Call& call,
                                 const std::string& called, bool followForwarding) {
  const CallBehaviour behaviour = link.behaviour().calls;
  const DeviceFeatures& features = features_[called];
  // Forwarding is followed for one hop, since the inner Deliver is told not to follow it again. If
  // 20 forwards to 21 and 21 to 20, a call to 20 ends up at 21 and does not circle. A device that
  // forwards to itself is treated as not forwarding.
  if (followForwarding && features.forwarding && features.forwardTo != called) {
    const EventExtra destination{features.forwardTo, {}};
    // TellParties reaches only devices in call.parties, and this method has not added the
    // diverting one, so its monitors are told separately.
    model_.Tell(link, called, CallControlEvents1::divertedCid, id, call, called, destination);
    model_.TellParties(link, CallControlEvents1::divertedCid, id, call, called, destination);
    Deliver(link, id, call, features.forwardTo, false);
    return;
  }
  // The device is not added as a party here: the call stays with the parties it had, and each of
  // them is told that it failed. Since forwarding was handled above, a device with both forwarding
  // and doNotDisturb set diverts the call.
  if (Listed(behaviour.busyDevices, called) || features.doNotDisturb) {
    for (const Party& party : call.parties)
      model_.Tell(link, party.device, CallControlEvents1::failedCid, id, call, called);
    return;
  }
  const bool queues = Listed(behaviour.queueDevices, called);
  // The party is added before the events go out, so that its own monitors are told as well and the
  // event's list of parties includes it.
  call.parties.push_back({called, queues ? PartyState::kQueued : PartyState::kAlerting});
  if (queues) {
    EventExtra queue{called, {}};
    model_.TellParties(link, CallControlEvents1::queuedCid, id, call, called, queue);
    return;
  }
  model_.TellParties(link, CallControlEvents1::deliveredCid, id, call, called);
  // A watched device stays alerting until the peer sends an answerCall for it; an unwatched one
  // answers by itself, if the behaviour lets it.
  if (model_.IsWatched(called) || !behaviour.farEndAnswers) return;
  call.parties.back().state = PartyState::kConnected;
  for (const Party& party : call.parties) {
    if (party.device != called)
      model_.Tell(link, party.device, CallControlEvents1::establishedCid, id, call, called);
  }
}

// On null the error has already been sent, so a caller must return without answering again.
Call* CallControlHandler::CallOrError(const Request& request, const ConnectionID* connection,
                                      CallId* id, std::string* device) {
  Call* call = model_.CallOf(connection, id, device);
  if (call == nullptr) {
    request.link.Send(MakeError(request.invokeId, UniversalFailure::operationCid,
                                OperationErrors::invalidConnectionID));
  }
  return call;
}

void CallControlHandler::ControlCall(const Request& request) {
  PbxLink& link = request.link;
  CallId id;
  std::string device;
  Call* call =
      CallOrError(request, ConnectionOf(request.operation, request.argument), &id, &device);
  if (call == nullptr) return;
  // CallOf returns a call only if this device is among its parties, so Find cannot give null here.
  Party& party = *call->Find(device);
  const PartyState needed = StateOfRequest(request.operation);
  // A holdCall for a party that is still alerting, for example, needs kConnected and is refused
  // with the call unchanged.
  if (needed != PartyState::kInitiated && party.state != needed) {
    link.Send(MakeError(request.invokeId, UniversalFailure::stateIncompatibilityCid,
                        StateIncompatibilityErrors::invalidObjectState));
    return;
  }
  link.Send(MakeNoDataResult(request.invokeId, request.operation));
  if (request.operation == CSTA3V6::kHoldCall) party.state = PartyState::kHeld;
  if (request.operation != CSTA3V6::kHoldCall && request.operation != CSTA3V6::kClearConnection)
    party.state = PartyState::kConnected;
  // The events must go out before Leave: afterwards the cleared device is no longer a party and
  // its monitors would miss the event. Leave may also erase the call, after which call and party
  // point at nothing.
  model_.TellParties(link, EventOfRequest(request.operation), id, *call, device);
  if (request.operation == CSTA3V6::kClearConnection) model_.Leave(id, device);
}

}  // namespace korvane::pbx_node_sim
