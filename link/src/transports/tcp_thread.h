// CCstaTcpThread: the worker of a TCP/IP link. Its thread runs its own event loop, which
// owns the connection attempt (platform::TcpConnector) and then the connection
// (platform::StreamConnection); every I/O call is made there. It cuts frames out of the
// byte stream with the phase strategy and gives the link's notices to the sink, always on
// its own thread.
//
// Start and stop as every CCstaLinkWorker: StartWorker returns once the thread has
// resolved the host and started the connection attempt (or failed: then no worker). The
// thread runs one step above the priority of the thread that opened the link.
//
// The send slot: one frame at a time. It is free once the connection is made and after
// each frame has been passed to the socket; a connection error takes it for good.
//
// Holding back: while the receive is held the worker takes no further frame and the
// connection reads nothing more, so TCP's window holds the peer back.
#pragma once

#include <array>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "korvane/link_framing/frame_reader.h"
#include "korvane/link_framing/phase3_frame.h"
#include "korvane/platform/stream_connection.h"
#include "korvane/platform/tcp_connector.h"
#include "link_interfaces.h"
#include "loop_worker.h"

namespace korvane::link {

class CCstaTcpThread final : public CCstaLoopWorker,
                             private platform::ConnectHandler,
                             private platform::StreamHandler {
 public:
  // What one read of the connection asks for: a few hundred frames, so that the frames of
  // one read go to the engine together.
  static constexpr std::size_t kReadSize = platform::StreamConnection::kMaxHeldBytes;
  // Frames cut before they go to the sink.
  static constexpr std::size_t kFramesPerHandOver = 256;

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
  void HoldReceive(bool hold) override;

 private:
  // CCstaLinkWorker
  HRESULT OpenOnThread() override;

  // CCstaLoopWorker
  void SendOnThread(std::vector<std::uint8_t> frame) override;
  void CloseDeviceOnThread() override;

  // platform::ConnectHandler
  void OnConnect(std::error_code error, asio::ip::tcp::socket socket) override;

  // platform::StreamHandler
  platform::DataResult OnData(std::span<const std::uint8_t> bytes) override;
  void OnSent(std::size_t octets) override;
  void OnDisconnect(std::error_code error) override;

  // The peer's address: a numeric address as it stands, a name looked up (first IPv4
  // answer). 10022 for a port out of range or a name without an answer.
  HRESULT ResolvePeer(asio::ip::tcp::endpoint* peer);
  void ConnectionError(HRESULT cause);
  // Ends the sink's burst of frames, if one is open.
  void EndBurst();
  // The socket holds bytes that the next read will take at once.
  bool BytesWaiting() const;
  // Cuts up to kFramesPerHandOver whole frames off the front of `bytes` into `frames_`.
  template <class Strategy>
  CCstaFrameReader::Result CutFrames(const Strategy& strategy, std::span<const std::uint8_t> bytes);
  // Hands the whole frames in `frames_` to the sink until it has all or the receive is
  // held; the bytes they took.
  std::size_t HandOver();
  // Worker thread: reading follows the latest HoldReceive.
  void ApplyHold();

  long port_ = 0;
  std::string host_;
  const ICstaPhaseStrategy& strategy_;
  // The same rules when they are phase 3's, read inline; else null.
  const CCstaStrategyPhase3* phase3Strategy_;
  // Both live on the base's loop, which outlives them.
  std::optional<platform::TcpConnector> connector_;
  std::optional<platform::StreamConnection> connection_;
  int socketHandle_ = -1;  // the connection's, while it is open
  bool failed_ = false;
  bool inBurst_ = false;
  std::atomic<bool> holdWanted_{false};
  std::vector<std::uint8_t> output_;  // the frame being written, kept for the tracer
  std::array<CCstaFrameView, kFramesPerHandOver> frames_{};  // the whole frames of one lot
  std::size_t frameCount_ = 0;
};

}  // namespace korvane::link
