// One byte-stream connection on an event loop: a connected TCP socket, or a
// serial port or pseudo-terminal given as a descriptor. It keeps one read and
// one write under way, feeds the bytes it receives to its StreamHandler, sends
// what it is given in order and whole, and closes cleanly.
//
// Receiving: OnData gets every byte received and not yet used, oldest first.
// The handler says how many it used (DataResult::Used): those are dropped and,
// while bytes remain, OnData is called again with the rest, so a handler may
// take one frame per call. Used(0) means it needs more: the bytes are kept and
// offered again together with the next ones. A handler that needs more than
// kMaxHeldBytes at once, or returns DataResult::Bad(), ends the connection.
// After the bytes of a read have been offered, a socket reads on at once (a few
// times at most before the loop runs its other work) while bytes have already
// arrived, so that a burst is not read one turn of the loop per read.
//
// Holding back: SuspendReading stops the offers and the reading until
// ResumeReading, so a peer that sends faster than the owner can take its bytes
// is held back by the transport's own flow control. What a read under way
// brings meanwhile is held; an error it brings is reported after the held
// bytes have been offered, once reading resumes.
//
// Sending: Write queues a copy (or takes the vector) and returns at once; the
// queue goes out in order, each Write's bytes whole, with one write under way.
// OnSent follows once per Write, in order, when its last byte has been handed
// to the system. QueuedBytes is what has been queued and not yet sent, for the
// caller's flow control.
//
// Ending: OnDisconnect(error) comes once when the connection ends without the
// owner asking: the peer closed (asio::error::eof), reset it
// (asio::error::connection_reset), a read or write failed (its error), the
// handler found the stream bad (std::errc::bad_message) or needed more than
// kMaxHeldBytes (std::errc::message_size). The stream is closed before the
// call. Close() ends it at once and drops the queue; CloseAfterDrain() sends
// the queue first, then ends the sending direction and waits for the peer to
// close, for at most `limit`. After either, no callback runs.
//
// Thread rules: the connection belongs to the loop it is made on; every call
// except those of a StreamHandle is made on the loop's thread, and every
// callback runs there, never inside the call that caused it. A handler may
// write, close or destroy the connection from inside any callback. The handler
// must outlive the connection, or its closing; the loop must outlive the
// connection. Destroying the connection closes it at once, unless
// CloseAfterDrain was called: that drain then finishes by itself, or ends with
// the loop. A StreamHandle may be used from any thread and may outlive the
// connection and the loop; once the connection is closed its calls are no-ops.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "korvane/platform/event_loop.h"

namespace korvane::platform {

class StreamSession;

// What a handler did with the bytes it was offered.
struct DataResult {
  static DataResult Used(std::size_t octets) { return {octets, false}; }
  static DataResult Bad() { return {0, true}; }

  std::size_t used = 0;  // at most the size offered
  bool bad = false;
};

class StreamHandler {
 public:
  virtual ~StreamHandler() = default;

  // `bytes` stay valid during the call only.
  virtual DataResult OnData(std::span<const std::uint8_t> bytes) = 0;
  // The bytes of one Write have all been sent.
  virtual void OnSent(std::size_t /*octets*/) {}
  virtual void OnDisconnect(std::error_code error) = 0;
};

// A way to reach a connection from any thread. Empty when default-made.
class StreamHandle {
 public:
  StreamHandle() = default;

  // Queues the bytes on the connection's loop. False, and nothing is sent, when
  // the connection is closed or gone; a write that loses the race with a close
  // on the loop thread is dropped there.
  bool Write(std::vector<std::uint8_t> bytes) const;
  // Close() on the loop thread.
  void Close() const;
  bool IsOpen() const;

 private:
  friend class StreamConnection;
  StreamHandle(std::weak_ptr<StreamSession> session, std::shared_ptr<const std::atomic<bool>> open,
               std::shared_ptr<asio::io_context> io);

  std::weak_ptr<StreamSession> session_;
  std::shared_ptr<const std::atomic<bool>> open_;
  std::shared_ptr<asio::io_context> io_;
};

class StreamConnection {
 public:
  static constexpr std::size_t kReadChunk = 16 * 1024;
  static constexpr std::size_t kMaxHeldBytes = 64 * 1024;
  static constexpr std::chrono::milliseconds kDefaultDrainLimit{5000};

  // Takes over a connected socket (sending without the Nagle delay: every write
  // is a whole unit; TCP keepalive on, so a peer that vanished is found), or an open descriptor, on
  // loop.context(); reading starts at once. A socket's reads ask for up to readChunk bytes (at most
  // kMaxHeldBytes): a reader of many small units takes more of them per read.
  StreamConnection(EventLoop& loop, asio::ip::tcp::socket socket, StreamHandler& handler,
                   std::size_t readChunk = kReadChunk);
  StreamConnection(EventLoop& loop, asio::posix::stream_descriptor stream, StreamHandler& handler);
  ~StreamConnection();
  StreamConnection(const StreamConnection&) = delete;
  StreamConnection& operator=(const StreamConnection&) = delete;

  // False, and nothing is queued, once the connection is closed or closing.
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::vector<std::uint8_t>&& bytes);
  std::size_t QueuedBytes() const;

  // No OnData follows this call (it may be made from inside OnData) until
  // ResumeReading; no further read is started.
  void SuspendReading();
  // Offers the held bytes again and reads on; the offers come later on the
  // loop, never inside this call.
  void ResumeReading();
  bool IsReadingSuspended() const;

  void Close();
  void CloseAfterDrain(std::chrono::milliseconds limit = kDefaultDrainLimit);
  // False once closed, closing, or ended by the peer.
  bool IsOpen() const;

  StreamHandle Handle() const;

 private:
  std::shared_ptr<StreamSession> session_;
};

}  // namespace korvane::platform
