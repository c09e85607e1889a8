// Deflect, directed and group pickup, and the requests that act on a connection's media:
// generated digits and play message.
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

namespace {

// Both pickups' results name the picked call's new connection.
template <class Result, class Request>
CSTAMsg PickupResult(const Request& request, const CallId& id, const std::string& requester) {
  // Result has to be the type that belongs to request.operation, as the operation is copied into
  // the reply unchecked.
  auto* result = new Result;
  result->set_allocated_pickedCall(NewPartyConnection(id, requester));
  return MakeResult(request.invokeId, request.operation, result);
}

// The device of a connection that names a device only, as a directed pickup may; empty
// for any other form.
std::string DeviceOnlyOf(const ConnectionID* connection) {
  if (connection == nullptr || connection->choiceId != ConnectionID::deviceIDCid ||
      connection->deviceID == nullptr ||
      connection->deviceID->choiceId != LocalDeviceID::staticIDCid) {
    // Pickup reads the empty text as "no device named" and then skips its search by device.
    return "";
  }
  return DialingNumberOf(connection->deviceID->staticID);
}

}  // namespace

// True means that the operation belongs here, even when the request was refused. False leaves any
// other operation to the caller.
bool CallControlHandler::AnswerRedirect(const Request& request) {
  switch (request.operation) {
    case CSTA3V6::kDeflectCall:
      Deflect(request);
      return true;
    case CSTA3V6::kDirectedPickupCall:
    case CSTA3V6::kGroupPickupCall:
      // Both operations share one method, which tells them apart by the type of the argument.
      Pickup(request);
      return true;
    case CSTA3V6::kGenerateDigits:
    case CSTA3V6::kPlayMessage:
      CallAssociated(request);
      return true;
    default:
      return false;
  }
}

void CallControlHandler::Deflect(const Request& request) {
  PbxLink& link = request.link;
  const auto* argument = dynamic_cast<const DeflectCallArgument*>(request.argument);
  CallId id;
  std::string device;
  // A missing argument is passed on as a null connection. The code below uses `argument` without a
  // test, so it relies on getting no call in that case.
  Call* call = CallOrError(request, argument ? argument->callToBeDiverted : nullptr, &id, &device);
  if (call == nullptr) return;
  const std::string to = DialingNumberOf(argument->newDestination);
  // Only a device that is still ringing can deflect its call. A destination without a dialing
  // number is refused with the same error.
  if (to.empty() || call->Find(device)->state != PartyState::kAlerting) {
    link.Send(MakeError(request.invokeId, UniversalFailure::stateIncompatibilityCid,
                        StateIncompatibilityErrors::invalidObjectState));
    return;
  }
  // The result goes out before the events of Divert, so the requester has its answer before it
  // hears of the moved call.
  link.Send(MakeNoDataResult(request.invokeId, request.operation));
  Divert(link, id, *call, device, to, PartyState::kAlerting);
}

void CallControlHandler::Pickup(const Request& request) {
  PbxLink& link = request.link;
  CallId id;
  std::string ringing;
  std::string requester;
  Call* call = nullptr;
  if (const auto* directed = dynamic_cast<const DirectedPickupCallArgument*>(request.argument)) {
    // A full connection is tried first; only when it names no known call is it read as a device
    // alone.
    call = model_.CallOf(directed->callToBePickedUp, &id, &ringing);
    if (call == nullptr) {
      // Only the ringing device named: the call that rings there.
      ringing = DeviceOnlyOf(directed->callToBePickedUp);
      if (!ringing.empty()) call = model_.CallWith(ringing, PartyState::kAlerting, &id);
    }
    requester = DialingNumberOf(directed->requestingDevice);
  } else if (const auto* group = dynamic_cast<const GroupPickupCallArgument*>(request.argument)) {
    requester = DialingNumberOf(group->newDestination);
    // The group is every station: the first call ringing at another device.
    for (const auto& [crossRef, watched] : model_.monitors()) {
      // The requester cannot pick up a call ringing at its own device. With monitors on 101, 102
      // and 103, where 101 asks and only 103 rings, the loop skips 101, finds nothing at 102 and
      // stops at 103. A device without a monitor is not considered.
      if (watched == requester) continue;
      call = model_.CallWith(watched, PartyState::kAlerting, &id);
      if (call != nullptr) {
        ringing = watched;
        break;
      }
    }
  }
  // The null test has to come first, as Find is called on the call. The state is checked here
  // because a call found by its full connection may have been answered already; the search by
  // device asks for an alerting party from the start.
  if (call == nullptr || requester.empty() || call->Find(ringing)->state != PartyState::kAlerting) {
    link.Send(MakeError(request.invokeId, UniversalFailure::stateIncompatibilityCid,
                        StateIncompatibilityErrors::noCallToAnswer));
    return;
  }
  if (request.operation == CSTA3V6::kGroupPickupCall) {
    link.Send(PickupResult<GroupPickupCallResult>(request, id, requester));
  } else {
    link.Send(PickupResult<DirectedPickupCallResult>(request, id, requester));
  }
  // The requester joins as connected, not alerting: a pickup answers the call in the same step.
  Divert(link, id, *call, ringing, requester, PartyState::kConnected);
}

void CallControlHandler::Divert(PbxLink& link, const CallId& id, Call& call,
                                const std::string& from, const std::string& to, PartyState state) {
  // Told while `from` is still a party of the call; the event names `to` as the new destination.
  model_.TellParties(link, CallControlEvents1::divertedCid, id, call, from, EventExtra{to, {}});
  // `from` and `to` must not refer to strings inside call.parties, which changes here and on the
  // next line. Both callers pass strings of their own.
  std::erase_if(call.parties, [&](const Party& p) { return p.device == from; });
  call.parties.push_back({to, state});
  // The new party's state picks the event. When 102 deflects to 103, the call reports diverted for
  // 102 and then delivered for 103, which rings. When 103 picks the call up instead, the second
  // event is established.
  const int event = state == PartyState::kAlerting ? CallControlEvents1::deliveredCid
                                                   : CallControlEvents1::establishedCid;
  // Sent after the new party was added, so that the event describes the call as it now stands.
  model_.TellParties(link, event, id, call, to);
}

// Checks and acknowledges only: the call is not changed and no event follows. An argument of
// neither type leaves the connection null, which CallOrError receives as it is.
void CallControlHandler::CallAssociated(const Request& request) {
  const ConnectionID* connection = nullptr;
  if (const auto* digits = dynamic_cast<const GenerateDigitsArgument*>(request.argument)) {
    connection = digits->connectionToSendDigits;
  } else if (const auto* message = dynamic_cast<const PlayMessageArgument*>(request.argument)) {
    connection = message->overConnection;
  }
  CallId id;
  std::string device;
  Call* call = CallOrError(request, connection, &id, &device);
  if (call == nullptr) return;
  // Digits and messages need a party that is connected, so one that is still ringing gets an
  // error.
  if (call->Find(device)->state != PartyState::kConnected) {
    request.link.Send(MakeError(request.invokeId, UniversalFailure::stateIncompatibilityCid,
                                StateIncompatibilityErrors::invalidConnectionIDForActiveCall));
    return;
  }
  request.link.Send(MakeNoDataResult(request.invokeId, request.operation));
}

}  // namespace korvane::pbx_node_sim
