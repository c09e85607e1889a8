// CCstaTcpThread: the worker of a TCP/IP link. Its thread owns the socket and makes every
// I/O call; it cuts frames out of the byte stream with the phase strategy and gives the
// link's notices to the sink, always on its own thread.
//
// Start and stop: StartWorker returns once the thread has created the socket and started
// the connection attempt (or failed: then no worker). StopWorker ends the loop and waits
// up to 5000 ms for the thread, unless it runs on that thread itself. The object is
// shared between the link and the thread, so a worker that ends late, or by itself,
// leaves nothing dangling; HasEnded() tells the link.
//
// The send slot: one frame at a time. It is free once the connection is made and after
// each frame has been passed to the socket; a connection error takes it for good.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvane/link/frame_reader.h"
#include "korvane/link/link_interfaces.h"
#include "korvane/link/stream_socket.h"

namespace korvane::link {

class CCstaTcpThread final : public CCstaStreamSocket,
                             public std::enable_shared_from_this<CCstaTcpThread> {
 public:
  static constexpr int kStopWaitMs = 5000;
  // Shortens the stop wait, so tests can outlive it.
  static void SetStopWaitForTest(int milliseconds);

  // On failure returns null and sets *error (the Winsock cause, 10022 for a host that
  // cannot be resolved). The worker holds its own reference on sink until it ends.
  static std::shared_ptr<CCstaTcpThread> StartWorker(long port, const std::string& host,
                                                     ICstaLinkSink* sink,
                                                     ICstaRawBufferTracer* tracer,
                                                     const ICstaPhaseStrategy& strategy,
                                                     HRESULT* error);

  CCstaTcpThread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                 const ICstaPhaseStrategy& strategy);
  ~CCstaTcpThread() override;

  // Lets the started worker give notices; the link calls it once it has stored the
  // worker, so a notice that calls back into the link finds it.
  void Go();

  // Any thread. E_ASN1_BUSY while the slot is taken, E_ASN1_NOT_CONNECTED once ended.
  HRESULT QueueSend(const std::uint8_t* data, long length);
  // Any thread: drop the connection as broken (10053).
  void Abort();
  // Any thread, once.
  void StopWorker();
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

 private:
  void ThreadMain(long port, std::string host, std::promise<HRESULT>* started);
  bool PostToWorker(std::function<void()> handler);
  void ConnectionError(HRESULT cause);
  void SetSlotFree(bool free);

  void OnSocketConnect(HRESULT cause) override;
  void OnSocketRead(HRESULT cause, const std::uint8_t* data, std::size_t size) override;
  void OnSocketWrite(HRESULT cause) override;
  void OnSocketClose(HRESULT cause) override;

  ICstaLinkSink* sink_;  // counted until the thread ends
  ICstaRawBufferTracer* tracer_;
  CCstaFrameReader reader_;
  std::atomic<bool> running_{true};
  std::atomic<bool> ended_{false};
  bool connected_ = false;
  bool failed_ = false;

  mutable std::mutex lock_;  // the send slot, the thread handle, the end
  std::condition_variable endedSignal_;
  bool slotFree_ = false;
  std::vector<std::uint8_t> output_;
  std::thread thread_;
  std::thread::id threadId_;
  bool go_ = false;
  std::condition_variable goSignal_;
};

}  // namespace korvane::link
