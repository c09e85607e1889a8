// CCstaS0Pause: the send pause of an ISDN S0 link. The network's "receiver not ready"
// pauses sending until "receiver ready" or, at the latest, kLimitMs after the pause
// began. Times are 32-bit tick counts that may wrap. Plain value; the worker guards it.
#pragma once

#include <cstdint>
#include <optional>

namespace korvane::link {

class CCstaS0Pause {
 public:
  static constexpr std::uint32_t kLimitMs = 11000;

  void Begin(std::uint32_t now) {
    paused_ = true;
    resumeAt_ = now + kLimitMs;
  }
  void End() { paused_ = false; }
  bool IsPaused() const { return paused_; }

  // Milliseconds until the pause ends by itself, or nothing when not paused. A pause
  // whose time has come ends here and gives 0.
  std::optional<std::uint32_t> Remaining(std::uint32_t now) {
    if (!paused_) return std::nullopt;
    auto left = static_cast<std::int32_t>(resumeAt_ - now);
    if (left > 0) return static_cast<std::uint32_t>(left);
    paused_ = false;
    return 0u;
  }

 private:
  bool paused_ = false;
  std::uint32_t resumeAt_ = 0;
};

}  // namespace korvane::link
