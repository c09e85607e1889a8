// CCstaTcpConPh3: the dispatcher's end of one TCP connection to a client. It turns the
// byte stream into whole CSTA messages and messages into frames (client_frame.h), and
// reports what happens through six notifications that the client connection overrides.
// It knows nothing about CSTA.
//
// Life: made unconnected, with a reference count of 1 that it holds on itself. Attach()
// takes the accepted socket; the first notification after it is OnConnected (posted, the
// write notification of a completed accept), and from then on SendFrame works. A close by
// the peer, a socket error or Disconnect() runs the close path once: Close(),
// OnDisconnected(cause), then the self-reference is dropped. The last DropReference calls
// OnLastRelease, where the owner may destroy the object. Every notification holds a
// reference while it runs, so the object survives its own close path until the
// notification returns. Causes are Winsock numbers (10054 for a reset or a close by the
// peer).
//
// Sending: frames queue per connection and leave whole and in order; a write is tried at
// once and only what would block waits. OnFrameSent follows each frame. The queue holds at
// most kMaxQueuedBytes: a send beyond it fails, so a client that stops reading cannot
// exhaust memory (its owner closes it). Close() lets the queued frames leave first, for at
// most kCloseDrainLimit, then ends the connection.
//
// Receiving: rejected frames (broken segment sequence, empty message) are dropped and
// reported with OnReceiveError(13); the connection stays open.
//
// Without a socket (tests, fuzz targets): AttachWithoutSocketForTest stands for an accepted
// socket from the given peer; every frame SendFrame writes goes to the given sink whole, and
// ReceiveForTest feeds octets as the socket would. Notifications come as they do with a
// socket, posted to the loop.
//
// Thread rules: loop thread only; every notification runs there, never inside the call
// that caused it. The loop must outlive the object.
#pragma once

#include <asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <system_error>

#include "korvane/link_framing/client_frame_reader.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/message_target.h"
#include "korvane/platform/stream_connection.h"

namespace korvane::dispatcher {

class CCstaTcpConPh3 : private platform::StreamHandler {
 public:
  // SendFrame refuses messages of kMessageLimit bytes and more (with a debugger line) and,
  // first, of kInvalidLength and more (E_INVALIDARG).
  static constexpr std::uint32_t kMessageLimit = 3000;
  static constexpr std::uint32_t kInvalidLength = 31751;
  static constexpr std::size_t kMaxQueuedBytes = std::size_t{1} << 20;
  static constexpr std::chrono::milliseconds kCloseDrainLimit{5000};
  // The read buffer a connection starts with: an idle client costs little, and the buffer
  // grows while a frame being read does not fit (a client frame is at most 385 bytes).
  static constexpr std::size_t kReadBufferStart = 512;

  // Last-error values of a refused SendFrame.
  static constexpr std::uint32_t kNotReady = 21;      // ERROR_NOT_READY
  static constexpr std::uint32_t kQueueFull = 10055;  // WSAENOBUFS

  explicit CCstaTcpConPh3(platform::EventLoop& loop);
  // Closes the connection (Close()).
  ~CCstaTcpConPh3() override;
  CCstaTcpConPh3(const CCstaTcpConPh3&) = delete;
  CCstaTcpConPh3& operator=(const CCstaTcpConPh3&) = delete;

  // Takes an accepted socket of the loop's context; false (last error 10022, WSAEINVAL)
  // when the socket is not open or the object was attached before.
  bool Attach(asio::ip::tcp::socket socket);

  // Frames and queues one message; true once it is queued. False with the thread's last
  // error: kNotReady before OnConnected or after the close, 0x80070057 for kInvalidLength
  // bytes and more, kQueueFull when the queue would exceed kMaxQueuedBytes; false with the
  // debugger line "\n\nMessage too long (max 3000 Bytes\n\n" for kMessageLimit and more.
  bool SendFrame(const std::uint8_t* data, std::uint32_t length);

  // Ends the connection after the queued frames (bounded); no notification follows, and
  // a message under way is dropped.
  void Close();
  // The close path: Close(), OnDisconnected(cause), drop the self-reference. Once the
  // connection is closed or closing it does nothing, so it never runs twice.
  void Disconnect(std::int32_t cause);

  void AddReference();
  // Calls OnLastRelease when the count reaches 0.
  void DropReference();

  // ---- without a socket
  using FrameSinkForTest = std::function<void(std::span<const std::uint8_t> frame)>;
  // False (last error 10022) when the object was attached before.
  bool AttachWithoutSocketForTest(const asio::ip::tcp::endpoint& peer, FrameSinkForTest sink);
  // Nothing once the connection is closed.
  void ReceiveForTest(std::span<const std::uint8_t> octets);
  // While set, SendFrame refuses as a full queue does (kQueueFull): a client that stopped
  // reading, without writing a megabyte first.
  void RefuseSendsForTest(bool on) { refuseSendsForTest_ = on; }

  // From OnConnected to the close.
  bool IsConnected() const { return state_ == State::kConnected; }
  // The peer of the attached socket; empty before Attach.
  std::optional<asio::ip::tcp::endpoint> PeerEndpoint() const { return peer_; }

 protected:
  // The six notifications; the base versions do nothing.
  virtual void OnConnected() {}
  virtual void OnDisconnected(std::int32_t /*cause*/) {}
  virtual void OnFrameSent() {}
  // `data` stays valid for the call only.
  virtual void OnMessage(const std::uint8_t* /*data*/, std::uint32_t /*length*/) {}
  virtual void OnReceiveError(std::uint32_t /*code*/) {}
  virtual void OnLastRelease() {}

 private:
  enum class State { kUnattached, kAccepted, kConnected, kClosed };

  // StreamHandler
  platform::DataResult OnData(std::span<const std::uint8_t> bytes) override;
  void OnSent(std::size_t octets) override;
  void OnDisconnect(std::error_code error) override;

  bool BeginAttach();
  // The accept's write notification: connected, then OnConnected.
  void NotifyConnected();
  void DeliverReadResult(const link::ClientFrameReader::Result& result);

  platform::EventLoop& loop_;
  State state_ = State::kUnattached;
  std::int32_t references_ = 1;
  std::optional<asio::ip::tcp::endpoint> peer_;
  link::ClientFrameReader reader_;
  std::unique_ptr<platform::StreamConnection> connection_;
  FrameSinkForTest sinkForTest_;  // set instead of connection_ without a socket
  bool refuseSendsForTest_ = false;
  // Last: its posts are dropped first when the object goes.
  platform::MessageTarget target_;
};

}  // namespace korvane::dispatcher
