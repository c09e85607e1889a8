#include "loop_worker.h"

#include <mutex>
#include <utility>

namespace korvane::link {

bool CCstaLoopWorker::PostToWorker(std::function<void()> handler) {
  // Once the thread has ended nothing runs the loop any more.
  std::lock_guard guard(lock_);
  if (HasEnded()) return false;
  loop_.Post(std::move(handler));
  return true;
}

void CCstaLoopWorker::RunOnThread() {
  if (!running_) return;
  StartOnThread();
  loop_.Run();
}

void CCstaLoopWorker::CloseBeforeEndOnThread(bool /*opened*/) { CloseDeviceOnThread(); }

// Handlers posted before the end see the device closed and do nothing.
void CCstaLoopWorker::CloseAfterEndOnThread() { loop_.Poll(); }

void CCstaLoopWorker::RequestStop() {
  PostToWorker([this] {
    CloseDeviceOnThread();
    loop_.Quit();
  });
}

// Under lock_, with the slot just taken and the worker not ended: the post is drained.
void CCstaLoopWorker::TakeFrame(const std::uint8_t* data, long length) {
  pending_.assign(data, data + length);
  loop_.Post([this] {
    std::vector<std::uint8_t> frame;
    {
      std::lock_guard guard(lock_);
      frame.swap(pending_);
    }
    if (running_) SendOnThread(std::move(frame));
  });
}

}  // namespace korvane::link
