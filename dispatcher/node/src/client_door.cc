/*
 * Counts refused logins per address and turns the count into a growing wait before the next
 * answer; an accepted login drops the count, so the address starts afresh.
 */
#include "korvane/dispatcher/client_door.h"

#include <algorithm>

namespace korvane::dispatcher {

std::chrono::seconds ClientDoor::LoginDelay(std::string_view address) const {
  const auto found = failures_.find(address);
  if (found == failures_.end() || found->second < kFreeFailures) return {};
  // The capped exponent keeps the shift in range; two refusals past kFreeFailures give four times
  // kFirstDelay, unless kMaxDelay is lower.
  const std::uint32_t doublings = std::min<std::uint32_t>(found->second - kFreeFailures, 16);
  return std::min(kFirstDelay * (std::int64_t{1} << doublings), kMaxDelay);
}

bool ClientDoor::NoteRefused(std::string_view address) {
  auto found = failures_.find(address);
  if (found == failures_.end()) {
    // A flood of addresses forgets the old ones rather than growing without end.
    if (failures_.size() >= kMaxAddressesKept) failures_.clear();
    found = failures_.emplace(std::string(address), 0).first;
  }
  // Saturates, since wrapping to zero would lift the delay.
  if (found->second < UINT32_MAX) ++found->second;
  // Equality rather than at-least: later refusals return false, so the caller does not report the
  // address again.
  return found->second == kFreeFailures;
}

void ClientDoor::NoteAccepted(std::string_view address) {
  if (auto found = failures_.find(address); found != failures_.end()) failures_.erase(found);
}

}  // namespace korvane::dispatcher
