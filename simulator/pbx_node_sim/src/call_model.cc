/*
 * Keeps the monitors and calls of the node and sends call events to the monitors of a device. A
 * call is stored under its id with a list of parties, each a device and its state; requests reach
 * it by connection through CallOf or by device and state through CallWith. Tell sends one event to
 * each monitor of one device, and TellParties repeats this for each party. Leave erases a call
 * once none of its remaining parties is watched, so a pointer to the call must not be used after
 * it.
 */
#include "korvane/pbx_node_sim/call_model.h"

#include <algorithm>

#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

Party* Call::Find(std::string_view device) {
  auto party = std::find_if(parties.begin(), parties.end(),
                            [&](const Party& p) { return p.device == device; });
  return party != parties.end() ? &*party : nullptr;
}

const Party* Call::Find(std::string_view device) const {
  // The cast lets both overloads share one search; the other Find changes nothing itself.
  return const_cast<Call*>(this)->Find(device);
}

Party* Call::InState(PartyState state) {
  auto party = std::find_if(parties.begin(), parties.end(),
                            [&](const Party& p) { return p.state == state; });
  return party != parties.end() ? &*party : nullptr;
}

CrossRef CallModel::AddMonitor(std::string device) {
  // High octet first: a counter of 0x0102 gives {0x01, 0x02}.
  const CrossRef crossRef = {static_cast<std::uint8_t>(nextCrossRef_ >> 8),
                             static_cast<std::uint8_t>(nextCrossRef_ & 0xFF)};
  ++nextCrossRef_;
  monitors_[crossRef] = std::move(device);
  return crossRef;
}

bool CallModel::HasMonitor(const CrossRef& crossRef) const { return monitors_.contains(crossRef); }

void CallModel::RemoveMonitor(const CrossRef& crossRef) { monitors_.erase(crossRef); }

bool CallModel::IsWatched(std::string_view device) const {
  return std::any_of(monitors_.begin(), monitors_.end(),
                     [&](const auto& monitor) { return monitor.second == device; });
}

// Only hands out an id, high octet first; no call can be found under it until Keep stores one.
CallId CallModel::NewCallId() {
  const CallId id = {static_cast<std::uint8_t>(nextCallId_ >> 8),
                     static_cast<std::uint8_t>(nextCallId_ & 0xFF)};
  ++nextCallId_;
  return id;
}

// A call already stored under this id is replaced.
Call& CallModel::Keep(const CallId& id, Call call) { return calls_[id] = std::move(call); }

Call* CallModel::Find(const CallId& id) {
  auto call = calls_.find(id);
  return call != calls_.end() ? &call->second : nullptr;
}

Call* CallModel::CallOf(const ConnectionID* connection, CallId* id, std::string* device) {
  if (connection == nullptr || connection->choiceId != ConnectionID::bothCid ||
      connection->both == nullptr || connection->both->deviceID == nullptr ||
      connection->both->deviceID->choiceId != LocalDeviceID::staticIDCid) {
    return nullptr;
  }
  const asn1::AsnOcts& callId = connection->both->callID;
  *id = CallId(callId.Octets(), callId.Octets() + callId.Length());
  *device = DialingNumberOf(connection->both->deviceID->staticID);
  Call* call = Find(*id);
  // The device must be a party of the call, not just the id known. By now id and device are
  // written even if the result is null, so they mean something only with a call.
  return call != nullptr && call->Find(*device) != nullptr ? call : nullptr;
}

Call* CallModel::CallWith(std::string_view device, PartyState state, CallId* id) {
  for (auto& [callId, call] : calls_) {
    const Party* party = call.Find(device);
    // A device can be in several calls, one held and one connected for instance, so the state
    // picks the call; the first match wins.
    if (party != nullptr && party->state == state) {
      *id = callId;
      return &call;
    }
  }
  return nullptr;
}

void CallModel::Leave(const CallId& id, std::string_view device) {
  Call* call = Find(id);
  if (call == nullptr) return;
  std::erase_if(call->parties, [&](const Party& p) { return p.device == device; });
  // Unwatched parties do not keep a call alive. An empty list counts as unwatched too, since
  // none_of is true for it.
  if (std::none_of(call->parties.begin(), call->parties.end(),
                   [this](const Party& p) { return IsWatched(p.device); })) {
    calls_.erase(id);
  }
}

void CallModel::Tell(PbxLink& link, std::string_view to, int event, const CallId& id,
                     const Call& call, std::string_view device, const EventExtra& extra) const {
  ConnectionEventFields fields{id, device, call.calling, call.called};
  fields.other = extra.other;
  // Without an old call of its own the event uses the current id for it.
  fields.oldCallId = extra.oldCall.empty() ? std::span<const std::uint8_t>(id)
                                           : std::span<const std::uint8_t>(extra.oldCall);
  // Only monitors of the device the event is about get the second old call; for others the field
  // stays empty and the event omits that member.
  if (to == device) fields.secondaryOldCallId = extra.oldCall;
  std::vector<std::string> parties;
  for (const Party& party : call.parties) parties.push_back(party.device);
  fields.parties = parties;
  fields.singleStep = extra.singleStep;
  fields.consultation = extra.consultation;
  for (const auto& [crossRef, watched] : monitors_) {
    if (watched == to) link.Send(MakeConnectionEvent(link.NextInvokeId(), crossRef, event, fields));
  }
}

void CallModel::TellParties(PbxLink& link, int event, const CallId& id, const Call& call,
                            std::string_view device, const EventExtra& extra) const {
  // A device that is not in call.parties hears nothing from this, even when it is the event's
  // subject.
  for (const Party& party : call.parties) Tell(link, party.device, event, id, call, device, extra);
}

}  // namespace korvane::pbx_node_sim
