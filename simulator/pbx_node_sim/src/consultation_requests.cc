// Consultation, alternate, reconnect, transfer, conference and single-step transfer.
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

namespace {

using namespace CSTA3V6;

// Shared refusal for parties that are not in the state a request needs. The handlers below send it
// before they change the model, so a refused request leaves both calls as they were.
CSTAMsg InvalidState(std::int32_t invokeId) {
  return MakeError(invokeId, UniversalFailure::stateIncompatibilityCid,
                   StateIncompatibilityErrors::invalidObjectState);
}

// Whether the active call can join the held one: a transfer needs a consulted party that
// rings or talks, a conference every party talking.
bool Joinable(const Call& active, std::string_view device, bool transfer) {
  // Stays false when the device is the only party, as in a consultation opened without a number:
  // there is dial tone but nobody to join.
  bool reached = false;
  for (const Party& party : active.parties) {
    if (party.device == device) continue;
    const bool talking = party.state == PartyState::kConnected;
    // One unfit party refuses the whole join. With 100 as the device and 200 still alerting, a
    // transfer passes and a conference does not; once 200 is connected, both pass.
    if (!talking && (!transfer || party.state != PartyState::kAlerting)) return false;
    reached = true;
  }
  return reached;
}

}  // namespace

// The return value says whether the operation belongs to this group, not whether it succeeded. A
// refused request still gives true, because its handler has dealt with the reply.
bool CallControlHandler::AnswerConsultation(const Request& request) {
  switch (request.operation) {
    case CSTA3V6::kConsultationCall:
      Consult(request);
      return true;
    case CSTA3V6::kAlternateCall:
      Alternate(request);
      return true;
    case CSTA3V6::kReconnectCall:
      Reconnect(request);
      return true;
    // Both operations need the same checks and the same merging of parties; Join tells them apart
    // by request.operation.
    case CSTA3V6::kTransferCall:
    case CSTA3V6::kConferenceCall:
      Join(request);
      return true;
    case CSTA3V6::kSingleStepTrans:
      SingleStepTransfer(request);
      return true;
    default:
      return false;
  }
}

// Holds the device's existing call and opens a second one from the same device. The result is sent
// before the events because it carries the id of the new call, which the later events refer to.
void CallControlHandler::Consult(const Request& request) {
  PbxLink& link = request.link;
  const auto* argument = dynamic_cast<const ConsultationCallArgument*>(request.argument);
  CallId heldId;
  std::string device;
  // A null call ends the request here with no further reply. The unchecked use of argument below
  // relies on this: a failed cast passes a null connection, which must come back as a null call.
  Call* held = CallOrError(request, argument ? argument->existingCall : nullptr, &heldId, &device);
  if (held == nullptr) return;
  Party& holder = *held->Find(device);
  if (holder.state != PartyState::kConnected) {
    link.Send(InvalidState(request.invokeId));
    return;
  }
  const std::string consulted = DialingNumberOf(argument->consultedDevice);
  const CallId id = model_.NewCallId();
  auto* result = new ConsultationCallResult;
  result->set_allocated_initiatedCall(NewPartyConnection(id, device));
  link.Send(MakeResult(request.invokeId, CSTA3V6::kConsultationCall, result));
  // The state is changed before the event is told, so the event is built from a call that already
  // shows the device as held.
  holder.state = PartyState::kHeld;
  model_.TellParties(link, CallControlEvents1::heldCid, heldId, *held, device,
                     EventExtra{.consultation = true});
  if (consulted.empty()) {
    // No one to consult yet: the device hears dial tone until a makeCall dials on.
    Call& call = model_.Keep(id, Call{device, "", {{device, PartyState::kInitiated}}});
    model_.Tell(link, device, CallControlEvents1::serviceInitiatedCid, id, call, device);
    return;
  }
  // With a number given, the calling party starts as connected and the call goes straight to
  // Deliver. The dial tone branch above starts it as initiated instead, and DialOn does these
  // steps later.
  Call& call = model_.Keep(id, Call{device, consulted, {{device, PartyState::kConnected}}});
  model_.Tell(link, device, CallControlEvents1::originatedCid, id, call, device);
  Deliver(link, id, call, consulted);
}

// Continues a call that so far has only a calling party, keeping its id. The calling device must
// still be a party of the call, since the result of Find is used without a check.
void CallControlHandler::DialOn(PbxLink& link, std::int32_t invokeId, const CallId& id, Call& call,
                                const std::string& called) {
  call.called = called;
  call.Find(call.calling)->state = PartyState::kConnected;
  link.Send(MakeMakeCallResult(invokeId, id));
  model_.Tell(link, call.calling, CallControlEvents1::originatedCid, id, call, call.calling);
  Deliver(link, id, call, called);
}

// Swaps the two calls of a device: the connected one is held and the held one is retrieved.
void CallControlHandler::Alternate(const Request& request) {
  PbxLink& link = request.link;
  const auto* argument = dynamic_cast<const AlternateCallArgument*>(request.argument);
  CallId heldId, activeId;
  std::string heldDevice, activeDevice;
  Call* held = CallOrError(request, argument ? argument->heldCall : nullptr, &heldId, &heldDevice);
  if (held == nullptr) return;
  Call* active = CallOrError(request, argument->activeCall, &activeId, &activeDevice);
  if (active == nullptr) return;
  // Both states are tested before either call is touched, so the swap happens as a whole or not at
  // all.
  if (held->Find(heldDevice)->state != PartyState::kHeld ||
      active->Find(activeDevice)->state != PartyState::kConnected) {
    link.Send(InvalidState(request.invokeId));
    return;
  }
  link.Send(MakeNoDataResult(request.invokeId, request.operation));
  // Hold comes before retrieve, so the device is not shown as connected to both calls at once, and
  // monitors hear the events in that order.
  active->Find(activeDevice)->state = PartyState::kHeld;
  model_.TellParties(link, CallControlEvents1::heldCid, activeId, *active, activeDevice);
  held->Find(heldDevice)->state = PartyState::kConnected;
  model_.TellParties(link, CallControlEvents1::retrievedCid, heldId, *held, heldDevice);
}

// Drops the device from the active call and returns it to the held one. Only the held side has its
// state checked, so a consultation can be abandoned while the other party is still ringing.
void CallControlHandler::Reconnect(const Request& request) {
  PbxLink& link = request.link;
  const auto* argument = dynamic_cast<const ReconnectCallArgument*>(request.argument);
  CallId heldId, activeId;
  std::string heldDevice, activeDevice;
  Call* active =
      CallOrError(request, argument ? argument->activeCall : nullptr, &activeId, &activeDevice);
  if (active == nullptr) return;
  Call* held = CallOrError(request, argument->heldCall, &heldId, &heldDevice);
  if (held == nullptr) return;
  if (held->Find(heldDevice)->state != PartyState::kHeld) {
    link.Send(InvalidState(request.invokeId));
    return;
  }
  link.Send(MakeNoDataResult(request.invokeId, request.operation));
  // Told before Leave, while the clearing device is still among the parties of the call.
  model_.TellParties(link, CallControlEvents1::connectionClearedCid, activeId, *active,
                     activeDevice);
  model_.Leave(activeId, activeDevice);
  // Leave changes the model, so the held call is looked up again by id and the earlier pointer is
  // not reused.
  held = model_.Find(heldId);
  if (held == nullptr) return;
  held->Find(heldDevice)->state = PartyState::kConnected;
  model_.TellParties(link, CallControlEvents1::retrievedCid, heldId, *held, heldDevice);
}

// Merges the active call into the held one. The held call's id survives and the active call's id
// ends; after that a transfer removes the requesting device, while a conference keeps it and
// connects it.
void CallControlHandler::Join(const Request& request) {
  PbxLink& link = request.link;
  const ConnectionID* heldConnection = nullptr;
  const ConnectionID* activeConnection = nullptr;
  if (const auto* a = dynamic_cast<const TransferCallArgument*>(request.argument)) {
    heldConnection = a->heldCall;
    activeConnection = a->activeCall;
  } else if (const auto* c = dynamic_cast<const ConferenceCallArgument*>(request.argument)) {
    heldConnection = c->heldCall;
    activeConnection = c->activeCall;
  }
  CallId heldId, activeId;
  std::string device, activeDevice;
  Call* held = CallOrError(request, heldConnection, &heldId, &device);
  if (held == nullptr) return;
  Call* active = CallOrError(request, activeConnection, &activeId, &activeDevice);
  if (active == nullptr) return;
  const bool transfer = request.operation == CSTA3V6::kTransferCall;
  // The same device must be on two different calls, and held on the first. It appears in both
  // party lists, hence the minus one: two calls of 2 parties make a conference of 2 + 2 - 1 = 3,
  // which is compared with kMaxParties.
  if (activeDevice != device || heldId == activeId ||
      held->Find(device)->state != PartyState::kHeld || !Joinable(*active, device, transfer) ||
      (!transfer && held->parties.size() + active->parties.size() - 1 > kMaxParties)) {
    link.Send(InvalidState(request.invokeId));
    return;
  }
  // The merge is built in a copy that starts from the held call, so the device keeps its held
  // entry and its entry from the active call is skipped.
  Call joined = *held;
  for (const Party& party : active->parties) {
    if (party.device != device) joined.parties.push_back(party);
  }
  // Copied out before End, because active must not be used once its call has ended.
  const std::string added = active->called;
  model_.End(activeId);
  Call& call = model_.Keep(heldId, std::move(joined));
  const EventExtra extra{added, activeId};
  if (transfer) {
    auto* result = new TransferCallResult;
    result->set_allocated_transferredCall(NewPartyConnection(heldId, added));
    link.Send(MakeResult(request.invokeId, request.operation, result));
    // The transferred call's connections are those of the parties left: the transferring
    // device is not among them, though its monitors still hear of the transfer.
    const std::vector<Party> told = call.parties;
    std::erase_if(call.parties, [&](const Party& p) { return p.device == device; });
    // Runs over the copy taken before the erase, so the transferring device is told as well, while
    // the call passed to each event no longer lists it.
    for (const Party& party : told) {
      model_.Tell(link, party.device, CallControlEvents1::transferredCid, heldId, call, device,
                  extra);
    }
    model_.Leave(heldId, device);
    return;
  }
  auto* result = new ConferenceCallResult;
  result->set_allocated_conferenceCall(NewPartyConnection(heldId, device));
  link.Send(MakeResult(request.invokeId, request.operation, result));
  // The device's entry came from the held call and still says held, so it is connected before the
  // event describes the conference.
  call.Find(device)->state = PartyState::kConnected;
  model_.TellParties(link, CallControlEvents1::conferencedCid, heldId, call, device, extra);
}

// Moves a call to another number without a consultation call: the device leaves and the same call
// id is delivered to the new number.
void CallControlHandler::SingleStepTransfer(const Request& request) {
  PbxLink& link = request.link;
  const auto* argument = dynamic_cast<const SingleStepTransArgument*>(request.argument);
  CallId id;
  std::string device;
  Call* call = CallOrError(request, argument ? argument->activeCall : nullptr, &id, &device);
  if (call == nullptr) return;
  const std::string to = DialingNumberOf(argument->tranferredTo);
  if (to.empty()) {
    link.Send(MakeError(request.invokeId, UniversalFailure::operationCid,
                        OperationErrors::invalidDestination));
    return;
  }
  auto* result = new SingleStepTransResult;
  result->set_allocated_transferredCall(NewPartyConnection(id, to));
  link.Send(MakeResult(request.invokeId, request.operation, result));
  // Told before Leave, so the transferring device is still a party. The result above already names
  // the new number on this call, although Deliver runs only at the end.
  model_.TellParties(link, CallControlEvents1::transferredCid, id, *call, device,
                     EventExtra{to, {}, true});
  model_.Leave(id, device);
  // The call may be gone once the device has left, so it is looked up again and delivered only if
  // it still exists.
  if (Call* left = model_.Find(id)) Deliver(link, id, *left, to);
}

}  // namespace korvane::pbx_node_sim
