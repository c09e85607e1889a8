// A loop running on a thread of its own, as a link worker, the event-window
// thread or the dispatcher has it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/manual_reset_event.h"

namespace korvane::testing {

class LoopThread {
 public:
  LoopThread() : thread_([this] { loop_.Run(); }) {}
  ~LoopThread() {
    loop_.Quit();
    thread_.join();
  }
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  platform::EventLoop& loop() { return loop_; }
  std::thread::id id() const { return thread_.get_id(); }

  // Runs `work` on the loop thread after every event posted so far, and waits for it.
  void Do(const std::function<void()>& work) {
    platform::ManualResetEvent done;
    loop_.Post([&] {
      work();
      done.Set();
    });
    ASSERT_TRUE(done.WaitFor(std::chrono::seconds(5)));
  }
  // Waits until every event posted so far has run.
  void Drain() {
    Do([] {});
  }

 private:
  platform::EventLoop loop_;
  std::thread thread_;
};

}  // namespace korvane::testing
