// CCstaV24Thread: the worker of a V.24 link. Its thread owns the serial port, runs the
// block protocol over it and gives the link's notices to the sink, always on its own
// thread:
//
//   OnConnect       the reset exchange completed (own empty block acknowledged, or the
//                   peer's empty block received)
//   OnSendComplete  the frame was acknowledged
//   OnReceive       the data of one block
//   OnError         E_ASN1_SEND_ABORTED: the frame was given up (the link stays up);
//                   E_ASN1_BAD_FRAME: a received block was too long for a frame
//   OnDisconnect    the Windows error of the failing port operation, 1117 when the
//                   empty block is not acknowledged in time; once. The port is closed
//                   and the worker idles until it is stopped.
//
// Start and stop as CCstaTcpThread: StartWorker returns once the port is open and
// configured (or failed: then no worker); StopWorker waits up to 5000 ms unless it runs
// on the worker thread. The object is shared between the link and the thread.
//
// The send slot: one frame at a time; free once the link is established and whenever a
// frame has been acknowledged or given up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvane/link/link_interfaces.h"
#include "korvane/link/serial/bsc_comm.h"

namespace korvane::link {

struct V24Settings {
  std::string devicePath;
  CommSettings line;
  std::uint32_t ackTimeout = CBscComm::kNoTimeout;
  long retryLimit = -1;
};

class CCstaV24Thread final : public CBscComm, public std::enable_shared_from_this<CCstaV24Thread> {
 public:
  static constexpr int kStopWaitMs = 5000;

  // On failure returns null and sets *error (the port's Windows error). The worker holds
  // its own reference on sink until it ends.
  static std::shared_ptr<CCstaV24Thread> StartWorker(const V24Settings& settings,
                                                     ICstaLinkSink* sink, HRESULT* error);

  explicit CCstaV24Thread(ICstaLinkSink* sink);
  ~CCstaV24Thread() override;

  // Lets the started worker run the protocol; the link calls it once it has stored the
  // worker, so a notice that calls back into the link finds it.
  void Go();
  // Any thread. E_ASN1_BUSY while the slot is taken, E_ASN1_NOT_CONNECTED once ended.
  HRESULT QueueSend(const std::uint8_t* data, long length);
  // Any thread: treat the line as broken (the stream cannot be trusted).
  void Abort();
  // Any thread, once.
  void StopWorker();
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

 private:
  void ThreadMain(const V24Settings& settings, std::promise<HRESULT>* started);
  bool PostToWorker(std::function<void()> handler);
  void SetSlotFree(bool free);
  void SendPending();
  bool Live() const { return sink_ != nullptr && running_; }

  // CBscComm
  void OnLinkUp() override;
  void OnFrameAcknowledged() override;
  void OnFrameReceived(const std::uint8_t* data, long length) override;
  void OnFrameAborted() override;
  void OnFrameRefused() override;
  void OnPortFailed(long error) override;

  ICstaLinkSink* sink_;  // counted until the thread ends
  std::atomic<bool> running_{true};
  std::atomic<bool> ended_{false};

  mutable std::mutex lock_;  // the send slot, the thread handle, the start
  std::condition_variable signal_;
  bool slotFree_ = false;
  std::vector<std::uint8_t> pending_;
  std::thread thread_;
  std::thread::id threadId_;
  bool go_ = false;
};

}  // namespace korvane::link
