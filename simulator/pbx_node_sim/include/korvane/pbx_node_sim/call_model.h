// The calls and monitors a simulated PBX node keeps on one link: each call has up to six
// parties, each party a connection state; monitors watch devices by cross reference, and
// events about a call go to the monitors of its parties.
//
// Thread rules: the node's loop thread only (owned by a unit handler).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/codec.h"

namespace korvane::pbx_node_sim {

class PbxLink;

inline constexpr std::size_t kMaxParties = 6;

enum class PartyState { kInitiated, kAlerting, kConnected, kHeld, kQueued };

struct Party {
  std::string device;
  PartyState state = PartyState::kInitiated;
};

using CallId = std::vector<std::uint8_t>;
using CrossRef = std::vector<std::uint8_t>;

struct Call {
  std::string calling;
  std::string called;
  std::vector<Party> parties;  // the devices still in the call

  Party* Find(std::string_view device);
  const Party* Find(std::string_view device) const;
  // The first party in `state`; null when none is.
  Party* InState(PartyState state);
};

// What an event says besides its call and its own device: the other device it names
// (added party, new destination, transferred-to) and the call it came from.
struct EventExtra {
  std::string_view other = {};
  CallId oldCall = {};
  bool singleStep = false;
  bool consultation = false;  // held for a consultation
};

class CallModel {
 public:
  CrossRef AddMonitor(std::string device);
  // False when no monitor has the cross reference.
  bool HasMonitor(const CrossRef& crossRef) const;
  void RemoveMonitor(const CrossRef& crossRef);
  bool IsWatched(std::string_view device) const;

  CallId NewCallId();
  Call& Keep(const CallId& id, Call call);
  Call* Find(const CallId& id);
  // The kept call and party a connection of the "both" form names; null when none.
  Call* CallOf(const CSTA3V6::ConnectionID* connection, CallId* id, std::string* device);
  // A call in which `device` is in `state`; null when none.
  Call* CallWith(std::string_view device, PartyState state, CallId* id);
  // The party leaves; the call ends when no watched party is left.
  void Leave(const CallId& id, std::string_view device);
  void End(const CallId& id) { calls_.erase(id); }

  // The event about `device`'s connection, to the monitors of `to`.
  void Tell(PbxLink& link, std::string_view to, int event, const CallId& id, const Call& call,
            std::string_view device, const EventExtra& extra = {}) const;
  // The same to the monitors of every party of the call.
  void TellParties(PbxLink& link, int event, const CallId& id, const Call& call,
                   std::string_view device, const EventExtra& extra = {}) const;
  // `send` for the cross reference of every monitor of `device`.
  template <class Send>
  void ForEachMonitorOf(std::string_view device, const Send& send) const;

  const std::map<CrossRef, std::string>& monitors() const { return monitors_; }

 private:
  std::map<CrossRef, std::string> monitors_;  // cross reference -> device
  std::map<CallId, Call> calls_;              // the calls that stay until cleared
  std::uint16_t nextCrossRef_ = 0x0100;
  std::uint16_t nextCallId_ = 1;
};

template <class Send>
void CallModel::ForEachMonitorOf(std::string_view device, const Send& send) const {
  for (const auto& [crossRef, watched] : monitors_) {
    if (watched == device) send(crossRef);
  }
}

}  // namespace korvane::pbx_node_sim
