// CCstaS0Thread: the worker of an ISDN S0 link. Its thread owns the CAPI application
// (CCstaCapi) and makes every CAPI call but the signal thread's wait; it gives the link's
// notices to the sink, always on its own thread.
//
// Start and stop as every CCstaLinkWorker: StartWorker returns once the application is
// registered and LISTEN_REQ is put (or the open failed: then no worker); the call is
// placed afterwards and reported with OnConnect. Before it ends, the thread clears an
// active call.
//
// The send slot: one frame at a time, free once the call is active and after each
// INFO_CONF. While the network reports "receiver not ready" a queued frame waits, until
// "receiver ready" or at most CCstaS0Pause::kLimitMs (on the process clock's tick count).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capi.h"
#include "s0_pause.h"
#include "transports/link_interfaces.h"
#include "transports/link_worker.h"

namespace korvane::link {

class CCstaS0Thread final : public CCstaCapi,
                            public CCstaLinkWorker,
                            public std::enable_shared_from_this<CCstaS0Thread> {
 public:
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

  // Any thread: clear the call; its DISCONNECT_IND gives OnDisconnect.
  void Abort() override;

 private:
  enum class Message { kSend, kStop, kCapiSignal, kAbort };

  // CCstaLinkWorker
  HRESULT OpenOnThread() override;
  void RunOnThread() override;
  void CloseBeforeEndOnThread(bool opened) override;
  void RequestStop() override;
  // E_ASN1_MESSAGE_TOO_LONG over 191 bytes.
  HRESULT CheckFrame(const std::uint8_t* data, long length) override;
  void TakeFrame(const std::uint8_t* data, long length) override;

  void Post(Message message);
  // The next message, or nothing when `deadline` passed first.
  std::optional<Message> WaitForMessage(
      std::optional<std::chrono::steady_clock::time_point> deadline);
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

  Target target_;
  // Under lock_, with the send slot:
  bool framePending_ = false;
  CCstaS0Pause pause_;
  std::vector<std::uint8_t> pendingFrame_;

  std::mutex queueLock_;  // the thread's message queue (a leaf lock)
  std::condition_variable queueSignal_;
  std::deque<Message> queue_;
};

}  // namespace korvane::link
