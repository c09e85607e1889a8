// Entries that a peer's input causes, limited per peer and kind: a client that sends the
// same fault again and again, on one connection or on many, writes at most
// kRecordsPerWindow entries of one event id in each kWindow (on the platform clock); the
// rest are dropped. The addresses kept are bounded too.
//
// Thread rules: any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace korvane::dispatcher {

class PeerEventLimit {
 public:
  static constexpr std::uint32_t kRecordsPerWindow = 10;
  static constexpr std::chrono::seconds kWindow{600};
  static constexpr std::size_t kMaxKept = 4096;

  // LogServiceEvent, while the peer's entries of that id in the window stay within the
  // limit; 0 for one dropped.
  int Log(std::string_view peer, std::uint16_t type, std::uint16_t category, std::uint32_t id,
          std::string_view text);
  // Whether one more entry of that id from the peer may be written (and counts it).
  bool Admit(std::string_view peer, std::uint32_t id);

 private:
  struct Count {
    std::uint64_t windowStart = 0;  // ms on the platform clock
    std::uint32_t entries = 0;
  };
  void Prune(std::uint64_t now);

  std::mutex lock_;
  std::map<std::pair<std::string, std::uint32_t>, Count, std::less<>> counts_;
};

}  // namespace korvane::dispatcher
