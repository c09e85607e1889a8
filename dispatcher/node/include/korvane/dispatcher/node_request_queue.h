// CNodeRequestQueue: the clients' units on their way to the node. The link server sends
// in order and paced (some 20 units a second), so whatever waits in its queue waits ahead
// of the dispatcher's own heartbeat. Only a few client units are handed to the link at a
// time; the rest wait here, encoded, each client's in its own line, and follow as the link
// reports each one written. The lines take turns, one unit per client per turn, so a
// client's unit waits for at most one unit of each other client, however many one client
// has waiting. The dispatcher's own units go to the link at once and so pass them.
//
// Plain bookkeeping; it belongs to its node's loop thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace korvane::dispatcher {

// What a client's unit to the node is to the bookkeeping.
enum class NodeUnitKind {
  // Its answer is awaited (a pending request, a starting monitor), where it is counted.
  kAnswered,
  // Nobody awaits its answer (a shared monitor's filter): it counts while it waits here.
  kUnanswered,
  // A shared monitor's stop: it still goes when every client has gone.
  kMonitorStop,
};

class CNodeRequestQueue {
 public:
  // Client units in the link's hands at most.
  static constexpr std::size_t kMaxInLink = 4;

  struct Unit {
    std::int32_t connection = 0;
    std::int32_t nodeInvokeId = 0;
    NodeUnitKind kind = NodeUnitKind::kAnswered;
    std::vector<std::uint8_t> octets;
  };

  // True when a unit may go to the link now (and counts it as in the link's hands): nothing
  // waits and a slot is free.
  bool TakeSlot();
  // Keeps the encoded unit in its client's line until its turn.
  void Hold(std::int32_t connection, std::int32_t nodeInvokeId, NodeUnitKind kind,
            std::span<const std::uint8_t> octets);
  // The link wrote one: its slot frees.
  void OnWritten();
  // The next client's first unit, once a slot is free (and counts it); none when none may go.
  std::optional<Unit> NextToHand();
  // The client's waiting unit of that kind and node invoke id leaves the queue unsent; false
  // when none waits (it was handed to the link already).
  bool TakeBack(std::int32_t connection, std::int32_t nodeInvokeId, NodeUnitKind kind);
  // The link went: nothing is in its hands, and nothing waiting is sent any more.
  void Clear();
  // Every client went: only the shared monitors' stops still go.
  void KeepOnlyMonitorStops();

  std::size_t HeldCount() const { return held_; }
  // The client's waiting units that nobody awaits an answer for.
  std::size_t UnansweredCountOf(std::int32_t connection) const;

 private:
  std::deque<Unit>::iterator Drop(std::deque<Unit>& line, std::deque<Unit>::iterator unit);
  void Count(const Unit& unit, int by);

  std::unordered_map<std::int32_t, std::deque<Unit>> lines_;
  // The clients with units waiting, in turn order.
  std::deque<std::int32_t> turns_;
  std::unordered_map<std::int32_t, std::size_t> unansweredByConnection_;
  std::size_t held_ = 0;
  std::size_t inLink_ = 0;
};

}  // namespace korvane::dispatcher
