// CNodeRequestQueue: the clients' requests on their way to the node. The link server sends
// in order and paced (some 20 units a second), so whatever waits in its queue waits ahead
// of the dispatcher's own heartbeat. Only a few client requests are handed to the link at
// a time; the rest wait here, encoded, and follow as the link reports each one written.
// The dispatcher's own units go to the link at once and so pass them.
//
// Plain bookkeeping; it belongs to its node's loop thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace korvane::dispatcher {

class CNodeRequestQueue {
 public:
  // Client requests in the link's hands at most.
  static constexpr std::size_t kMaxInLink = 4;

  // True when a request may go to the link now (and counts it as in the link's hands).
  bool TakeSlot();
  // Keeps the encoded request until a slot frees.
  void Hold(std::span<const std::uint8_t> unit);
  // The link wrote one: its slot frees.
  void OnWritten();
  // The next held request, once a slot is free (and counts it); empty when none may go.
  std::vector<std::uint8_t> NextToHand();
  // The link went: nothing is in its hands, and nothing held is sent any more.
  void Clear();

  std::size_t HeldCount() const { return held_.size(); }

 private:
  std::deque<std::vector<std::uint8_t>> held_;
  std::size_t inLink_ = 0;
};

}  // namespace korvane::dispatcher
