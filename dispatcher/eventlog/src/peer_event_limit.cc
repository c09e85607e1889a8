/*
 * Limits how many event-log entries a peer can cause per event id in one window, and afterwards
 * tells how many were left out. Log asks Admit, which counts under the lock; windows found ended
 * are gathered in a local list and written once the lock is released. ReportLeftOut does the same
 * for peers that have gone quiet, so it has to be called from time to time.
 */
#include "korvane/dispatcher/peer_event_limit.h"

#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/clock.h"

namespace korvane::dispatcher {

namespace {

constexpr std::uint64_t kWindowMs =
    std::chrono::duration_cast<std::chrono::milliseconds>(PeerEventLimit::kWindow).count();
constexpr auto kWindowMinutes =
    std::chrono::duration_cast<std::chrono::minutes>(PeerEventLimit::kWindow).count();

// The end belongs to the next window: with 10 minutes, a window begun at 0 is live at 599999 ms
// and ended at 600000.
bool Ended(std::uint64_t windowStart, std::uint64_t now) { return now - windowStart >= kWindowMs; }

}  // namespace

int PeerEventLimit::Log(std::string_view peer, std::uint16_t type, std::uint16_t category,
                        std::uint32_t id, std::string_view text) {
  if (!Admit(peer, id, type, category)) return 0;
  return LogServiceEvent(type, category, id, text);
}

bool PeerEventLimit::Admit(std::string_view peer, std::uint32_t id, std::uint16_t type,
                           std::uint16_t category) {
  const std::uint64_t now = platform::CurrentClock().SteadyMilliseconds();
  std::vector<LeftOut> ended;
  bool admitted = false;
  {
    std::lock_guard hold(lock_);
    Key key{std::string(peer), id};
    auto found = counts_.find(key);
    if (found == counts_.end()) {
      // Pruning comes before the insertion, so the new key cannot be swept out with the old ones.
      if (counts_.size() >= kMaxKept) Prune(now, ended);
      found = counts_.emplace(std::move(key), Count{now}).first;
    }
    Count& count = found->second;
    if (Ended(count.windowStart, now)) {
      // Has to precede the reset, which would wipe the number to report and leave
      // windowsWithLeftOut_ too high.
      TakeLeftOut(found->first, count, ended);
      count = Count{now};
    }
    if (count.entries < kRecordsPerWindow) {
      ++count.entries;
      admitted = true;
    } else {
      // Counts windows, not entries: 25 entries against a limit of 10 leave out 15 but add one
      // here.
      if (count.leftOut++ == 0) ++windowsWithLeftOut_;
      count.type = type;
      count.category = category;
    }
  }
  // Before the entry of the new window that may follow.
  Write(ended);
  return admitted;
}

void PeerEventLimit::ReportLeftOut() {
  const std::uint64_t now = platform::CurrentClock().SteadyMilliseconds();
  std::vector<LeftOut> ended;
  {
    std::lock_guard hold(lock_);
    if (windowsWithLeftOut_ == 0) return;
    for (auto& [key, count] : counts_) {
      if (count.leftOut > 0 && Ended(count.windowStart, now)) TakeLeftOut(key, count, ended);
    }
  }
  Write(ended);
}

void PeerEventLimit::TakeLeftOut(const Key& key, Count& count, std::vector<LeftOut>& into) {
  if (count.leftOut == 0) return;
  into.push_back(LeftOut{key.first, key.second, count});
  count.leftOut = 0;
  --windowsWithLeftOut_;
}

// Windows that ended go first (their left-out entries with them); a table still full of
// live windows starts again, and what those left out is not told.
void PeerEventLimit::Prune(std::uint64_t now, std::vector<LeftOut>& into) {
  for (auto entry = counts_.begin(); entry != counts_.end();) {
    if (!Ended(entry->second.windowStart, now)) {
      ++entry;
      continue;
    }
    TakeLeftOut(entry->first, entry->second, into);
    entry = counts_.erase(entry);
  }
  if (counts_.size() >= kMaxKept) {
    counts_.clear();
    // The cleared windows can no longer be taken out one by one, so their counter goes with them.
    windowsWithLeftOut_ = 0;
  }
}

void PeerEventLimit::Write(const std::vector<LeftOut>& entries) {
  for (const LeftOut& entry : entries) {
    // Goes straight to the log, so the summary is not itself counted against the peer.
    LogServiceEvent(entry.count.type, entry.count.category, entry.id,
                    entry.peer + ": " + std::to_string(entry.count.leftOut) +
                        " more entries of this kind left out in " + std::to_string(kWindowMinutes) +
                        " minutes");
  }
}

}  // namespace korvane::dispatcher
