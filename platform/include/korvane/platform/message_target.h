// A message target: the stand-in for a hidden window that receives posted
// messages and timer ticks on the thread that owns it.
//
// A target is bound to one EventLoop. Any thread posts events onto it; they
// run on the loop's thread one at a time, in the order they were posted, and
// never inside the poster's call, so never under a lock the poster holds.
// Once the target is destroyed (Destroy() or its destructor), every event
// still queued and every later post is dropped without running, and its
// timers are gone.
//
// Thread rules: Post, SetTimer, KillTimer and Destroy may be called from any
// thread. Destroy does not wait: an event already running on the loop thread
// when another thread destroys the target finishes its run; whoever owns the
// state that event uses must keep it alive (for example by a reference count).
// The loop must outlive the target. A PostHandle may outlive both; it posts
// nothing once the loop is gone. A loop that ends with events still queued
// frees them unrun.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "korvane/platform/event_loop.h"

namespace korvane::platform {

struct MessageTargetCore;

// A copyable way to post onto a target that may be destroyed meanwhile.
class PostHandle {
 public:
  PostHandle() = default;
  // False when the target is destroyed (or the handle is empty); the event is then dropped.
  bool Post(std::function<void()> event) const;
  bool IsAlive() const;

 private:
  friend class MessageTarget;
  explicit PostHandle(std::shared_ptr<MessageTargetCore> core) : core_(std::move(core)) {}
  std::shared_ptr<MessageTargetCore> core_;
};

class MessageTarget {
 public:
  explicit MessageTarget(EventLoop& loop);
  ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  // Queues `event` to run on the loop's thread. False when already destroyed.
  bool Post(std::function<void()> event) const;
  PostHandle Handle() const;

  // A periodic timer of this target (replaces one with the same id). Ticks
  // stop with KillTimer or with the target's destruction.
  bool SetTimer(std::uint32_t id, std::chrono::milliseconds period, std::function<void()> on_tick);
  bool KillTimer(std::uint32_t id);
  bool IsTimerSet(std::uint32_t id) const;

  // Drops all queued events and timers; later posts are no-ops. Idempotent.
  void Destroy();
  bool IsAlive() const;
  EventLoop& loop() const { return loop_; }

 private:
  EventLoop& loop_;
  std::uint64_t timer_owner_;
  std::shared_ptr<MessageTargetCore> core_;
};

}  // namespace korvane::platform
