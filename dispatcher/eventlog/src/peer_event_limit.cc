#include "korvane/dispatcher/peer_event_limit.h"

#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/clock.h"

namespace korvane::dispatcher {

namespace {

constexpr std::uint64_t kWindowMs =
    std::chrono::duration_cast<std::chrono::milliseconds>(PeerEventLimit::kWindow).count();

}  // namespace

int PeerEventLimit::Log(std::string_view peer, std::uint16_t type, std::uint16_t category,
                        std::uint32_t id, std::string_view text) {
  if (!Admit(peer, id)) return 0;
  return LogServiceEvent(type, category, id, text);
}

bool PeerEventLimit::Admit(std::string_view peer, std::uint32_t id) {
  const std::uint64_t now = platform::CurrentClock().SteadyMilliseconds();
  std::lock_guard hold(lock_);
  auto key = std::pair{std::string(peer), id};
  auto found = counts_.find(key);
  if (found == counts_.end()) {
    if (counts_.size() >= kMaxKept) Prune(now);
    found = counts_.emplace(std::move(key), Count{now, 0}).first;
  }
  Count& count = found->second;
  if (now - count.windowStart >= kWindowMs) count = Count{now, 0};
  if (count.entries >= kRecordsPerWindow) return false;
  ++count.entries;
  return true;
}

// Windows that ended go first; a table still full of live windows starts again.
void PeerEventLimit::Prune(std::uint64_t now) {
  std::erase_if(counts_,
                [now](const auto& entry) { return now - entry.second.windowStart >= kWindowMs; });
  if (counts_.size() >= kMaxKept) counts_.clear();
}

}  // namespace korvane::dispatcher
