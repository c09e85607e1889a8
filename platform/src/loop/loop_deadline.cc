#include "loop_deadline.h"

#include <utility>

namespace korvane::platform {

void LoopDeadline::Arm(std::chrono::milliseconds after, std::weak_ptr<const void> guard,
                       std::function<void()> onExpiry) {
  armed_ = true;
  EventLoop* loop = &loop_;
  std::uint64_t owner = owner_;
  // The loop's timers repeat: the first tick kills this one before it does anything else.
  loop_.SetTimer(owner_, kTimerId, after,
                 [this, loop, owner, guard = std::move(guard), onExpiry = std::move(onExpiry)] {
                   loop->KillTimer(owner, kTimerId);
                   std::shared_ptr<const void> alive = guard.lock();
                   if (!alive) return;
                   armed_ = false;
                   onExpiry();
                 });
}

void LoopDeadline::Cancel() {
  if (!armed_) return;
  armed_ = false;
  loop_.KillTimer(owner_, kTimerId);
}

}  // namespace korvane::platform
