// CCstaLoopWorker: a link worker whose thread runs a platform::EventLoop of its own. The
// transport's device (a stream connection on that loop) is touched only on the worker
// thread; every other thread reaches it by posting. This fills in CCstaLinkWorker's run
// and stop hooks once for every such transport: run the loop until stopped, close the
// device, then run what is still queued, so no posted handler outlives the worker.
//
// The send slot's frame is taken over here too: QueueSend copies it, and the worker
// thread hands it to SendOnThread.
//
// Thread rules: PostToWorker from any thread; the *OnThread hooks run on the worker
// thread. A posted handler may use `this`: it runs while the thread holds the worker, or
// is refused once the worker has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "korvane/platform/event_loop.h"
#include "link_worker.h"

namespace korvane::link {

class CCstaLoopWorker : public CCstaLinkWorker {
 protected:
  CCstaLoopWorker(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer)
      : CCstaLinkWorker(sink, tracer) {}

  platform::EventLoop& loop() { return loop_; }
  // Runs `handler` on the worker thread; false (dropped) once the worker has ended.
  bool PostToWorker(std::function<void()> handler);

  // Worker thread, once the link let the worker go and before the loop runs.
  virtual void StartOnThread() {}
  // Worker thread: the frame that QueueSend took, while the worker runs.
  virtual void SendOnThread(std::vector<std::uint8_t> frame) = 0;
  // Worker thread: closes the device; what the loop runs afterwards finds it closed.
  virtual void CloseDeviceOnThread() = 0;

 private:
  // CCstaLinkWorker
  void RunOnThread() final;
  void CloseBeforeEndOnThread(bool opened) final;
  void CloseAfterEndOnThread() final;
  void RequestStop() final;
  void TakeFrame(const std::uint8_t* data, long length) final;

  platform::EventLoop loop_;
  std::vector<std::uint8_t> pending_;  // under lock_: the frame in the send slot
};

}  // namespace korvane::link
