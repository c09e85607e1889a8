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
// Start and stop as every CCstaLinkWorker: StartWorker returns once the port is open and
// configured (or failed: then no worker). The port lives on the worker's own event loop.
//
// The send slot: one frame at a time; free once the link is established and whenever a
// frame has been acknowledged or given up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bsc_comm.h"
#include "transports/link_interfaces.h"
#include "transports/loop_worker.h"

namespace korvane::link {

struct V24Settings {
  std::string devicePath;
  CommSettings line;
  std::uint32_t ackTimeout = CBscComm::kNoTimeout;
  long retryLimit = -1;
};

// The loop worker comes first: its loop outlives the port built on it.
class CCstaV24Thread final : public CCstaLoopWorker, public CBscComm {
 public:
  // On failure returns null and sets *error (the port's Windows error). The worker holds
  // its own reference on sink until it ends.
  static std::shared_ptr<CCstaV24Thread> StartWorker(const V24Settings& settings,
                                                     ICstaLinkSink* sink, HRESULT* error);

  explicit CCstaV24Thread(ICstaLinkSink* sink);

  // Any thread: treat the line as broken (the stream cannot be trusted).
  void Abort() override;

 private:
  // CCstaLinkWorker
  HRESULT OpenOnThread() override;

  // CCstaLoopWorker
  void StartOnThread() override;
  void SendOnThread(std::vector<std::uint8_t> frame) override;
  void CloseDeviceOnThread() override { Close(); }

  bool Live() const { return sink_ != nullptr && running_; }

  // CBscComm
  void OnLinkUp() override;
  void OnFrameAcknowledged() override;
  void OnFrameReceived(const std::uint8_t* data, long length) override;
  void OnFrameAborted() override;
  void OnFrameRefused() override;
  void OnPortFailed(long error) override;

  V24Settings settings_;
};

}  // namespace korvane::link
