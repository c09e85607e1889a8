#include "korvane/platform/message_target.h"

#include <asio/post.hpp>
#include <atomic>

namespace korvane::platform {

// Shared by the target, its handles and every queued event. It only observes the
// loop's io_context: every queued event holds the core, so a core holding the
// context would keep a loop that ended with events queued, and all they own,
// alive for ever. A post after the loop's end is refused.
struct MessageTargetCore {
  std::weak_ptr<asio::io_context> io;
  std::atomic<bool> alive{true};

  bool Post(std::shared_ptr<MessageTargetCore> self, std::function<void()> event) {
    if (!alive.load(std::memory_order_acquire) || !event) return false;
    const std::shared_ptr<asio::io_context> context = io.lock();
    if (!context) return false;
    asio::post(*context, [self = std::move(self), event = std::move(event)] {
      if (self->alive.load(std::memory_order_acquire)) event();
    });
    return true;
  }
};

bool PostHandle::Post(std::function<void()> event) const {
  return core_ && core_->Post(core_, std::move(event));
}

bool PostHandle::IsAlive() const { return core_ && core_->alive.load(); }

MessageTarget::MessageTarget(EventLoop& loop)
    : loop_(loop),
      timer_owner_(loop.NewTimerOwner()),
      core_(std::make_shared<MessageTargetCore>()) {
  core_->io = loop.SharedContext();
}

MessageTarget::~MessageTarget() { Destroy(); }

bool MessageTarget::Post(std::function<void()> event) const {
  return core_->Post(core_, std::move(event));
}

PostHandle MessageTarget::Handle() const { return PostHandle(core_); }

bool MessageTarget::SetTimer(std::uint32_t id, std::chrono::milliseconds period,
                             std::function<void()> on_tick) {
  if (!IsAlive() || !on_tick) return false;
  std::weak_ptr<MessageTargetCore> weak = core_;
  return loop_.SetTimer(timer_owner_, id, period, [weak, on_tick = std::move(on_tick)] {
    auto core = weak.lock();
    if (core && core->alive.load(std::memory_order_acquire)) on_tick();
  });
}

bool MessageTarget::KillTimer(std::uint32_t id) { return loop_.KillTimer(timer_owner_, id); }

bool MessageTarget::IsTimerSet(std::uint32_t id) const {
  return loop_.IsTimerSet(timer_owner_, id);
}

void MessageTarget::Destroy() {
  if (!core_->alive.exchange(false, std::memory_order_acq_rel)) return;
  loop_.KillTimers(timer_owner_);
}

bool MessageTarget::IsAlive() const { return core_->alive.load(std::memory_order_acquire); }

}  // namespace korvane::platform
