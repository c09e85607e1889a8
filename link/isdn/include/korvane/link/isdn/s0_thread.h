// CCstaS0Thread: the worker of an ISDN S0 link. Its thread owns the CAPI application
// (CCstaCapi) and makes every CAPI call but the signal thread's wait; it gives the link's
// notices to the sink, always on its own thread.
//
// Start and stop: StartWorker returns once the application is registered and LISTEN_REQ
// is put (or the open failed: then no worker); the call is placed afterwards and reported
// with OnConnect. StopWorker ends the loop and waits up to 5000 ms for the thread (which
// first clears an active call), unless it runs on that thread itself. The object is
// shared between the link and the thread, so a worker that ends late, or by itself,
// leaves nothing dangling; HasEnded() tells the link.
//
// The send slot: one frame at a time, free once the call is active and after each
// INFO_CONF. While the network reports "receiver not ready" a queued frame waits, until
// "receiver ready" or at most CCstaS0Pause::kLimitMs (on the process clock's tick count).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "korvane/link/isdn/capi.h"
#include "korvane/link/isdn/s0_pause.h"
#include "korvane/link/link_interfaces.h"

namespace korvane::link {

class CCstaS0Thread final : public CCstaCapi,
                            public std::enable_shared_from_this<CCstaS0Thread> {
 public:
  static constexpr int kStopWaitMs = 5000;
  // Shortens the stop wait, so tests can outlive it.
  static void SetStopWaitForTest(int milliseconds);

  struct Target {
    std::uint8_t controller = 0;
    std::string calledNumber;
    std::string libraryName;  // empty: the default CAPI library
  };

  // On failure returns null and sets *error (see CCstaCapi::Open). The worker holds its
  // own reference on sink until it ends.
  static std::shared_ptr<CCstaS0Thread> StartWorker(const Target& target, ICstaLinkSink* sink,
                                                    ICstaRawBufferTracer* tracer, HRESULT* error);

  CCstaS0Thread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer);
  ~CCstaS0Thread() override;

  // Lets the started worker give notices; the link calls it once it has stored the worker.
  void Go();
  // Any thread. E_ASN1_MESSAGE_TOO_LONG over 191 bytes, E_ASN1_BUSY while the slot is
  // taken, E_ASN1_NOT_CONNECTED once ended.
  HRESULT QueueSend(const std::uint8_t* data, long length);
  // Any thread: clear the call; its DISCONNECT_IND gives OnDisconnect.
  void Abort();
  // Any thread, once.
  void StopWorker();
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

 private:
  enum class Message { kSend, kStop, kCapiSignal, kAbort };

  void ThreadMain(Target target, std::promise<HRESULT>* started);
  void RunLoop();
  void Post(Message message);
  // The next message, or nothing when `deadline` passed first.
  std::optional<Message> WaitForMessage(std::optional<std::chrono::steady_clock::time_point> deadline);
  HRESULT TrySend();
  bool Notifying() const { return running_.load() && sink_ != nullptr; }

  void OnSignal(unsigned result) override;
  void OnConnected() override;
  void OnDisconnected() override;
  void OnUserData(const std::uint8_t* data, long length) override;
  void OnInfoConfirmed() override;
  void OnFlowControl(bool notReady) override;
  void OnBadMessage() override;
  bool WaitForSignal(std::chrono::steady_clock::time_point deadline) override;

  ICstaLinkSink* sink_;  // counted until the thread ends
  ICstaRawBufferTracer* tracer_;
  std::atomic<bool> running_{true};
  std::atomic<bool> ended_{false};

  mutable std::mutex lock_;  // the send slot, the pause, the thread handle, the end
  std::condition_variable endedSignal_;
  bool slotFree_ = false;
  bool framePending_ = false;
  CCstaS0Pause pause_;
  std::vector<std::uint8_t> pendingFrame_;
  std::thread thread_;
  std::thread::id threadId_;
  bool go_ = false;
  std::condition_variable goSignal_;

  std::mutex queueLock_;  // the thread's message queue (a leaf lock)
  std::condition_variable queueSignal_;
  std::deque<Message> queue_;
};

}  // namespace korvane::link
