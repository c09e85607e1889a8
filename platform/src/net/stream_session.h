// The state of one stream connection, shared by the owner's StreamConnection
// and the handlers of the read and write under way: a completion that arrives
// after the owner let go still finds it, and it ends when no handler re-arms.
// The stream itself is a subclass's (AsioStreamSession), reached through four
// operations; everything else is the same for every kind of stream.
//
// Thread rules: loop thread only, except the open flag, which handles read.
#pragma once

#include <asio/buffer.hpp>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/stream_connection.h"
#include "loop/loop_deadline.h"
#include "write_queue.h"

namespace korvane::platform {

class StreamSession : public std::enable_shared_from_this<StreamSession> {
 public:
  // Reads ask for up to readChunk bytes at a time.
  StreamSession(EventLoop& loop, std::size_t readChunk);
  virtual ~StreamSession() = default;
  StreamSession(const StreamSession&) = delete;
  StreamSession& operator=(const StreamSession&) = delete;

  void Start(StreamHandler& handler);
  bool Write(std::vector<std::uint8_t>&& bytes);
  bool Write(std::span<const std::uint8_t> bytes);
  std::size_t QueuedBytes() const { return queue_.Octets(); }
  void SuspendReading();
  void ResumeReading();
  bool IsReadingSuspended() const { return suspended_; }
  void Close();
  void CloseAfterDrain(std::chrono::milliseconds limit);
  // The owner let go: close at once unless a drain is under way.
  void Abandon();
  bool IsOpen() const { return state_ == State::kOpen; }

  std::shared_ptr<const std::atomic<bool>> OpenFlag() const { return open_; }
  EventLoop& loop() const { return loop_; }

 protected:
  // Each starts one operation that completes with OnReadDone / OnWriteDone.
  virtual void ReadSome(asio::mutable_buffer into) = 0;
  // Reads what has already arrived, without waiting: would_block when nothing has (or the
  // stream cannot tell).
  virtual std::size_t ReadNow(asio::mutable_buffer into, std::error_code& error) = 0;
  virtual void WriteAll(const std::vector<asio::const_buffer>& buffers) = 0;
  // Ends the sending direction; false where the stream has none of its own.
  virtual bool ShutdownSend() = 0;
  virtual void CloseStream() = 0;

  // Closed: the buffers of the write under way are gone.
  bool IsClosed() const { return state_ == State::kClosed; }
  void OnReadDone(const std::error_code& error, std::size_t size);
  void OnWriteDone(const std::error_code& error);

 private:
  enum class State { kOpen, kDraining, kClosed };
  // Messages that one write gathers at most.
  static constexpr std::size_t kMaxGather = 64;
  // Reads one completion makes at once at most; then the loop runs its other work.
  static constexpr int kReadsAtOnce = 4;

  void StartRead();
  // Reads on at once while bytes have already arrived, up to kReadsAtOnce reads, so that a
  // burst is not read one turn of the loop per read.
  void ReadArrived();
  void ReadFailed(const std::error_code& error);
  bool MakeRoom();
  void Feed();
  // After a resume: offers what is held, then reports a held error or reads on.
  void Continue();
  void StartWrite();
  void SendingDone();
  void Fail(std::error_code error);

  EventLoop& loop_;
  StreamHandler* handler_ = nullptr;  // null once closed or closing: no more callbacks
  State state_ = State::kOpen;
  std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(true);
  LoopDeadline drainDeadline_;

  std::vector<std::uint8_t> input_;  // held bytes are [begin_, end_)
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool reading_ = false;
  bool peerClosed_ = false;
  bool suspended_ = false;
  std::error_code heldError_;  // a read's error that came while suspended

  WriteQueue queue_;  // the first inFlight_ writes are being written
  std::vector<asio::const_buffer> gather_;
  std::size_t inFlight_ = 0;
  bool writing_ = false;
  bool sendShut_ = false;
};

}  // namespace korvane::platform
