// Entries that a peer's input causes, limited per peer and kind: a peer (a client address,
// a node) that sends the same fault again and again, on one connection or on many, writes
// at most kRecordsPerWindow entries of one event id in each kWindow (on the platform
// clock); the rest are left out, and once the window ended one entry of that id says how
// many were (at the peer's next entry of the id, or at ReportLeftOut, whichever comes
// first). The addresses kept are bounded too.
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
#include <vector>

#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

class PeerEventLimit {
 public:
  static constexpr std::uint32_t kRecordsPerWindow = 10;
  static constexpr std::chrono::seconds kWindow{600};
  static constexpr std::size_t kMaxKept = 4096;

  // LogServiceEvent, while the peer's entries of that id in the window stay within the
  // limit; 0 for one left out.
  int Log(std::string_view peer, std::uint16_t type, std::uint16_t category, std::uint32_t id,
          std::string_view text);
  // Whether one more entry of that id from the peer may be written (and counts it); the
  // type and category are those of the entry that says how many were left out.
  bool Admit(std::string_view peer, std::uint32_t id,
             std::uint16_t type = platform::EVENTLOG_WARNING_TYPE,
             std::uint16_t category = kCategoryNeedAttention);
  // Writes the left-out entry of every window that ended; for a periodic step.
  void ReportLeftOut();

 private:
  struct Count {
    std::uint64_t windowStart = 0;  // ms on the platform clock
    std::uint32_t entries = 0;
    std::uint32_t leftOut = 0;
    std::uint16_t type = 0;  // of the entries left out
    std::uint16_t category = 0;
  };
  struct LeftOut {
    std::string peer;
    std::uint32_t id;
    Count count;
  };
  using Key = std::pair<std::string, std::uint32_t>;

  // Takes the window's left-out entry from `count`, when it has one.
  void TakeLeftOut(const Key& key, Count& count, std::vector<LeftOut>& into);
  void Prune(std::uint64_t now, std::vector<LeftOut>& into);
  static void Write(const std::vector<LeftOut>& entries);

  std::mutex lock_;
  std::map<Key, Count, std::less<>> counts_;
  std::size_t windowsWithLeftOut_ = 0;
};

}  // namespace korvane::dispatcher
