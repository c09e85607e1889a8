// A one-shot deadline on an event loop's timers, so that time-outs follow the
// loop's Clock (a FakeClock in tests). One per object that needs a time-out;
// Arm is the one place that sets it again.
//
// The expiry runs on the loop thread only while `guard` still holds its
// object, so a deadline left behind by an object that is gone does nothing.
// The destructor never touches the loop (objects kept alive by pending
// handlers may be destroyed while the loop itself is torn down); an entry left
// set removes itself at its tick.
//
// Thread rules: loop thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "korvane/platform/event_loop.h"

namespace korvane::platform {

class LoopDeadline {
 public:
  explicit LoopDeadline(EventLoop& loop) : loop_(loop), owner_(loop.NewTimerOwner()) {}
  LoopDeadline(const LoopDeadline&) = delete;
  LoopDeadline& operator=(const LoopDeadline&) = delete;

  // Runs `onExpiry` once, `after` from now, unless cancelled or re-armed first.
  void Arm(std::chrono::milliseconds after, std::weak_ptr<const void> guard,
           std::function<void()> onExpiry);
  void Cancel();
  bool IsArmed() const { return armed_; }

 private:
  static constexpr std::uint32_t kTimerId = 1;

  EventLoop& loop_;
  std::uint64_t owner_;
  bool armed_ = false;
};

}  // namespace korvane::platform
