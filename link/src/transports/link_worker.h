// CCstaLinkWorker: what every transport's worker shares. It owns the worker thread, the
// start/stop handshake with the link, the "ended" state, the send slot and the worker's
// counted reference on the sink; a transport adds its device and its loop through the
// hooks below.
//
// Start: Launch starts the thread and returns once OpenOnThread has reported (S_OK: the
// worker runs; otherwise the thread has ended and there is no worker). The thread then
// waits for Go, so a notice that calls back into the link finds the stored worker.
// Stop: StopWorker ends the loop (RequestStop) and waits up to the stop wait (5000 ms)
// for the thread, unless it runs on that thread itself. The object is shared between the
// link and the thread, so a worker that ends late, or by itself, leaves nothing dangling.
//
// Thread rules: Go, QueueSend, Abort, HoldReceive, StopWorker and HasEnded may be called
// from any thread (StopWorker once); the *OnThread hooks run on the worker thread. lock_
// guards the send slot, the thread handle and the end, and whatever a transport keeps
// with them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "link_interfaces.h"

namespace korvane::link {

class CCstaLinkWorker {
 public:
  static constexpr int kStopWaitMs = 5000;
  // Shortens the stop wait of every worker, so tests can outlive it.
  static void SetStopWaitForTest(int milliseconds);

  CCstaLinkWorker(const CCstaLinkWorker&) = delete;
  CCstaLinkWorker& operator=(const CCstaLinkWorker&) = delete;
  virtual ~CCstaLinkWorker();

  // Lets the started worker run and give notices.
  void Go();
  // E_ASN1_BUSY while the slot is taken, E_ASN1_NOT_CONNECTED once ended, or what
  // CheckFrame refuses.
  HRESULT QueueSend(const std::uint8_t* data, long length);
  // Drops the connection as the transport sees fit; OnDisconnect follows.
  virtual void Abort() = 0;
  // See ICstaLink::HoldReceive; a transport whose line paces itself leaves it out.
  virtual void HoldReceive(bool /*hold*/) {}
  void StopWorker();
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

 protected:
  // The worker holds its own reference on sink until its thread ends.
  CCstaLinkWorker(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer);

  // Starts the thread of a fully set up worker: returns it, or null with *error set to
  // the open result (the thread has then ended).
  template <class Worker>
  static std::shared_ptr<Worker> Launch(std::shared_ptr<Worker> worker, HRESULT* error) {
    HRESULT hr = LaunchThread(worker);
    if (hr == S_OK) return worker;
    *error = hr;
    return nullptr;
  }

  // On the worker thread: open the device (S_OK or the cause), run until stopped, and
  // close it before and after the end is marked.
  virtual HRESULT OpenOnThread() = 0;
  virtual void RunOnThread() = 0;
  virtual void CloseBeforeEndOnThread(bool /*opened*/) {}
  virtual void CloseAfterEndOnThread() {}

  // Any thread: makes the loop find running_ cleared.
  virtual void RequestStop() = 0;
  // Any thread, before the slot is looked at.
  virtual HRESULT CheckFrame(const std::uint8_t* /*data*/, long /*length*/) { return S_OK; }
  // Under lock_, with the slot just taken: keep the frame and wake the loop.
  virtual void TakeFrame(const std::uint8_t* data, long length) = 0;

  void SetSlotFree(bool free);

  // On the worker thread: runs it one step above the priority it started with (the TCP
  // worker's "above normal"). Where the process may not raise priorities, that is traced
  // and the thread keeps its priority.
  static void RaiseThreadPriority();

  ICstaLinkSink* sink_;  // counted until the thread ends
  ICstaRawBufferTracer* tracer_;
  std::atomic<bool> running_{true};
  mutable std::mutex lock_;
  bool slotFree_ = false;

 private:
  static HRESULT LaunchThread(const std::shared_ptr<CCstaLinkWorker>& worker);
  void ThreadMain(std::promise<HRESULT>* started);

  std::atomic<bool> ended_{false};
  std::condition_variable endedSignal_;
  std::thread thread_;
  std::thread::id threadId_;
  bool go_ = false;
  std::condition_variable goSignal_;
};

}  // namespace korvane::link
