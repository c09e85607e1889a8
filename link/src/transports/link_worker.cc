/*
 * Takes a transport's worker thread from launch through run to end, and lets other threads queue
 * frames for it or stop it. LaunchThread blocks until ThreadMain has reported the open result, and
 * ThreadMain then waits for Go before the transport's loop runs. lock_ ties go_, the end mark and
 * the send slot together, so QueueSend cannot hand a frame to a thread that has marked its end.
 */
#include "link_worker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/trace.h"

namespace korvane::link {

namespace {
std::atomic<int> stopWaitMs{CCstaLinkWorker::kStopWaitMs};
}  // namespace

void CCstaLinkWorker::SetStopWaitForTest(int milliseconds) { stopWaitMs = milliseconds; }

CCstaLinkWorker::CCstaLinkWorker(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer)
    : sink_(sink), tracer_(tracer) {
  if (sink_ != nullptr) sink_->AddRef();
}

CCstaLinkWorker::~CCstaLinkWorker() {
  // Only a worker that never ran its thread still holds the sink here.
  if (sink_ != nullptr) sink_->Release();
  // The last reference may be dropped by the thread itself, which cannot join itself.
  if (thread_.joinable()) thread_.detach();
}

HRESULT CCstaLinkWorker::LaunchThread(const std::shared_ptr<CCstaLinkWorker>& worker) {
  std::promise<HRESULT> started;
  std::future<HRESULT> result = started.get_future();
  std::thread thread;
  try {
    // The reference to started stays valid because result.get() below blocks until the thread has
    // set it; the copied worker keeps the object alive for the thread.
    thread = std::thread([worker, &started] { worker->ThreadMain(&started); });
  } catch (const std::system_error&) {
    return E_OUTOFMEMORY;
  }
  HRESULT hr = result.get();
  if (hr != S_OK) {
    thread.join();
    return hr;
  }
  std::lock_guard guard(worker->lock_);
  worker->thread_ = std::move(thread);
  return S_OK;
}

void CCstaLinkWorker::ThreadMain(std::promise<HRESULT>* started) {
  threadId_ = std::this_thread::get_id();
  HRESULT hr = OpenOnThread();
  started->set_value(hr);  // the starter's block is not touched after this
  bool opened = hr == S_OK;
  if (opened) {
    {
      std::unique_lock guard(lock_);
      goSignal_.wait(guard, [this] { return go_; });
    }
    RunOnThread();
  }
  CloseBeforeEndOnThread(opened);
  {
    std::lock_guard guard(lock_);
    ended_.store(true, std::memory_order_release);
    slotFree_ = false;
  }
  CloseAfterEndOnThread();
  ICstaLinkSink* sink = std::exchange(sink_, nullptr);
  if (sink != nullptr) sink->Release();
  endedSignal_.notify_all();
}

void CCstaLinkWorker::Go() {
  {
    std::lock_guard guard(lock_);
    go_ = true;
  }
  goSignal_.notify_all();
}

void CCstaLinkWorker::RaiseThreadPriority() {
  // The nice value belongs to the thread; one less is one step up.
  auto thread = static_cast<id_t>(::gettid());
  // -1 is also a valid nice value, so only errno tells it from a failure.
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, thread);
  if (nice == -1 && errno != 0) return;
  if (::setpriority(PRIO_PROCESS, thread, nice - 1) != 0) {
    platform::OutputDebugString(std::string("Asn1.Tcp: the worker keeps its priority: ") +
                                std::strerror(errno) + "\n");
  }
}

void CCstaLinkWorker::SetSlotFree(bool free) {
  std::lock_guard guard(lock_);
  slotFree_ = free;
}

HRESULT CCstaLinkWorker::QueueSend(const std::uint8_t* data, long length) {
  HRESULT hr = CheckFrame(data, length);
  if (hr != S_OK) return hr;
  std::lock_guard guard(lock_);
  // Tested before the slot, because the end also takes the slot and would otherwise show as busy.
  if (HasEnded()) return E_ASN1_NOT_CONNECTED;
  if (!slotFree_) return E_ASN1_BUSY;
  slotFree_ = false;
  TakeFrame(data, length);
  return S_OK;
}

void CCstaLinkWorker::StopWorker() {
  // Cleared before Go, so that a thread still waiting there wakes to find it false.
  running_.store(false);
  Go();
  // Called before lock_ is taken: a transport's RequestStop may lock it itself, as
  // CCstaLoopWorker's does through PostToWorker.
  RequestStop();
  std::unique_lock guard(lock_);
  bool onWorker = std::this_thread::get_id() == threadId_;
  if (!onWorker) {
    endedSignal_.wait_for(guard, std::chrono::milliseconds(stopWaitMs.load()),
                          [this] { return HasEnded(); });
  }
  // Joining is safe once the thread said it ended; otherwise it ends on its own later.
  if (thread_.joinable()) {
    if (HasEnded() && !onWorker) {
      std::thread thread = std::move(thread_);
      // CloseAfterEndOnThread may still take lock_ after the end is marked, so joining with it
      // held could deadlock.
      guard.unlock();
      thread.join();
    } else {
      thread_.detach();
    }
  }
}

}  // namespace korvane::link
