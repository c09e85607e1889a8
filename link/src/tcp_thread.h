// CCstaTcpThread: the worker of a TCP/IP link. Its thread owns the socket and makes every
// I/O call; it cuts frames out of the byte stream with the phase strategy and gives the
// link's notices to the sink, always on its own thread.
//
// Start and stop as every CCstaLinkWorker: StartWorker returns once the thread has created
// the socket and started the connection attempt (or failed: then no worker). The thread
// runs one step above the priority of the thread that opened the link.
//
// The send slot: one frame at a time. It is free once the connection is made and after
// each frame has been passed to the socket; a connection error takes it for good.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvane/link_framing/frame_reader.h"
#include "link_interfaces.h"
#include "link_worker.h"
#include "stream_socket.h"

namespace korvane::link {

class CCstaTcpThread final : public CCstaStreamSocket,
                             public CCstaLinkWorker,
                             public std::enable_shared_from_this<CCstaTcpThread> {
 public:
  // On failure returns null and sets *error (the Winsock cause, 10022 for a host that
  // cannot be resolved). The worker holds its own reference on sink until it ends.
  static std::shared_ptr<CCstaTcpThread> StartWorker(long port, const std::string& host,
                                                     ICstaLinkSink* sink,
                                                     ICstaRawBufferTracer* tracer,
                                                     const ICstaPhaseStrategy& strategy,
                                                     HRESULT* error);

  CCstaTcpThread(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                 const ICstaPhaseStrategy& strategy);

  // Any thread: drop the connection as broken (10053).
  void Abort() override;

 private:
  // CCstaLinkWorker
  HRESULT OpenOnThread() override;
  void RunOnThread() override { RunLoop(); }
  void CloseBeforeEndOnThread(bool /*opened*/) override { CloseSocket(); }
  // Handlers posted before the end see the socket closed and do nothing.
  void CloseAfterEndOnThread() override { DrainLoop(); }
  void RequestStop() override;
  void TakeFrame(const std::uint8_t* data, long length) override;

  bool PostToWorker(std::function<void()> handler);
  void ConnectionError(HRESULT cause);

  void OnSocketConnect(HRESULT cause) override;
  void OnSocketRead(HRESULT cause, const std::uint8_t* data, std::size_t size) override;
  void OnSocketWrite(HRESULT cause) override;
  void OnSocketClose(HRESULT cause) override;

  long port_ = 0;
  std::string host_;
  CCstaFrameReader reader_;
  bool connected_ = false;
  bool failed_ = false;
  std::vector<std::uint8_t> output_;  // the frame in the send slot
};

}  // namespace korvane::link
