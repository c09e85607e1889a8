// ClientDoor: what a node's client port allows a connection before its login, and what a
// peer address may cost. A connection must log in within the login deadline; no more than
// the cap of connections wait for their login at once (beyond it a new one is closed at
// once). After kFreeFailures refused logins from one address, each further attempt from it
// waits before it is answered, kFirstDelay doubling up to kMaxDelay; a login accepted from
// the address ends the waits. Entries a peer causes go through one PeerEventLimit.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "korvane/dispatcher/peer_event_limit.h"

namespace korvane::dispatcher {

class ClientDoor {
 public:
  static constexpr std::chrono::seconds kDefaultLoginDeadline{30};
  static constexpr std::size_t kDefaultMaxUnauthenticated = 64;
  static constexpr std::uint32_t kFreeFailures = 3;
  static constexpr std::chrono::seconds kFirstDelay{1};
  static constexpr std::chrono::seconds kMaxDelay{16};
  static constexpr std::size_t kMaxAddressesKept = 4096;

  void SetLoginDeadline(std::chrono::seconds deadline) { loginDeadline_ = deadline; }
  void SetMaxUnauthenticated(std::size_t count) { maxUnauthenticated_ = count; }
  std::chrono::seconds LoginDeadline() const { return loginDeadline_; }
  std::size_t MaxUnauthenticated() const { return maxUnauthenticated_; }

  // How long the next attempt from the address waits before it is answered; 0 for none.
  std::chrono::seconds LoginDelay(std::string_view address) const;
  // A refused login; true for the failure that starts the waits (warn once then).
  bool NoteRefused(std::string_view address);
  void NoteAccepted(std::string_view address);

  PeerEventLimit& Records() { return records_; }

 private:
  std::chrono::seconds loginDeadline_ = kDefaultLoginDeadline;
  std::size_t maxUnauthenticated_ = kDefaultMaxUnauthenticated;
  std::map<std::string, std::uint32_t, std::less<>> failures_;
  PeerEventLimit records_;
};

}  // namespace korvane::dispatcher
