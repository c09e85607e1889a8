#include "stream_session.h"

#include <algorithm>
#include <array>
#include <asio/error.hpp>
#include <asio/post.hpp>
#include <cstring>
#include <utility>

namespace korvane::platform {

StreamSession::StreamSession(EventLoop& loop, std::size_t readChunk)
    : loop_(loop),
      drainDeadline_(loop),
      input_(std::clamp(readChunk, std::size_t{1}, StreamConnection::kMaxHeldBytes)) {}

void StreamSession::Start(StreamHandler& handler) {
  handler_ = &handler;
  StartRead();
}

// Never called while a handler looks at the held bytes: the read may fill the
// buffer before the call returns.
void StreamSession::StartRead() {
  if (reading_ || peerClosed_ || state_ == State::kClosed) return;
  if (suspended_ && state_ == State::kOpen) return;
  if (state_ == State::kDraining) begin_ = end_ = 0;  // what the peer still sends is dropped
  if (!MakeRoom()) {
    Fail(std::make_error_code(std::errc::message_size));
    return;
  }
  reading_ = true;
  ReadSome(asio::buffer(input_.data() + end_, input_.size() - end_));
}

// Moves the held bytes to the front and grows the buffer when they fill it.
bool StreamSession::MakeRoom() {
  std::size_t held = end_ - begin_;
  if (begin_ > 0) {
    if (held > 0) std::memmove(input_.data(), input_.data() + begin_, held);
    begin_ = 0;
    end_ = held;
  }
  if (end_ < input_.size()) return true;
  if (input_.size() >= StreamConnection::kMaxHeldBytes) return false;
  input_.resize(std::min(input_.size() * 2, StreamConnection::kMaxHeldBytes));
  return true;
}

void StreamSession::OnReadDone(const std::error_code& error, std::size_t size) {
  reading_ = false;
  if (state_ == State::kClosed) return;
  if (error) {
    ReadFailed(error);
    return;
  }
  if (state_ == State::kOpen) {
    end_ += size;
    Feed();
    ReadArrived();
  }
  StartRead();
}

void StreamSession::ReadFailed(const std::error_code& error) {
  if (state_ == State::kOpen && suspended_) {
    heldError_ = error;  // reported once the held bytes have been offered
  } else if (state_ == State::kOpen) {
    Fail(error);
  } else if (error == asio::error::eof && !sendShut_) {
    peerClosed_ = true;  // the peer may still read what is left to send
  } else {
    Close();
  }
}

void StreamSession::ReadArrived() {
  for (int reads = 0; reads < kReadsAtOnce; ++reads) {
    if (state_ != State::kOpen || suspended_ || handler_ == nullptr || !MakeRoom()) return;
    std::error_code error;
    std::size_t size = ReadNow(asio::buffer(input_.data() + end_, input_.size() - end_), error);
    if (error == asio::error::would_block) return;
    if (error) {
      ReadFailed(error);
      return;
    }
    end_ += size;
    Feed();
  }
}

void StreamSession::SuspendReading() {
  if (state_ == State::kOpen) suspended_ = true;
}

void StreamSession::ResumeReading() {
  if (!suspended_) return;
  suspended_ = false;
  asio::post(loop_.context(), [self = shared_from_this()] { self->Continue(); });
}

void StreamSession::Continue() {
  if (state_ != State::kOpen || suspended_) return;
  Feed();
  if (state_ != State::kOpen || suspended_) return;
  if (heldError_) {
    Fail(std::exchange(heldError_, {}));
    return;
  }
  StartRead();
}

void StreamSession::Feed() {
  while (begin_ < end_ && handler_ != nullptr && !suspended_) {
    std::size_t held = end_ - begin_;
    DataResult result = handler_->OnData({input_.data() + begin_, held});
    if (state_ != State::kOpen) return;  // the handler closed the connection or let it go
    if (result.bad || result.used > held) {
      Fail(std::make_error_code(std::errc::bad_message));
      return;
    }
    if (result.used == 0) return;
    begin_ += result.used;
  }
}

bool StreamSession::Write(std::vector<std::uint8_t>&& bytes) {
  if (state_ != State::kOpen) return false;
  queue_.Push(std::move(bytes));
  if (!writing_) StartWrite();
  return true;
}

bool StreamSession::Write(std::span<const std::uint8_t> bytes) {
  if (state_ != State::kOpen) return false;
  queue_.Push(bytes);
  if (!writing_) StartWrite();
  return true;
}

void StreamSession::StartWrite() {
  inFlight_ = queue_.Gather(kMaxGather, gather_);
  writing_ = true;
  WriteAll(gather_);
}

void StreamSession::OnWriteDone(const std::error_code& error) {
  writing_ = false;
  if (state_ == State::kClosed) return;
  if (error) {
    if (state_ == State::kOpen) {
      Fail(error);
    } else {
      Close();
    }
    return;
  }
  // Take the written messages off the queue before anyone can write again.
  std::array<std::size_t, kMaxGather> sent;
  const std::size_t count = inFlight_;
  queue_.Pop(std::span(sent.data(), count));
  inFlight_ = 0;
  if (!queue_.Empty()) {
    StartWrite();
  } else if (state_ == State::kDraining) {
    SendingDone();
    return;
  }
  for (std::size_t i = 0; i < count && handler_ != nullptr; ++i) handler_->OnSent(sent[i]);
}

void StreamSession::CloseAfterDrain(std::chrono::milliseconds limit) {
  if (state_ != State::kOpen) return;
  state_ = State::kDraining;
  open_->store(false, std::memory_order_release);
  handler_ = nullptr;
  drainDeadline_.Arm(limit, weak_from_this(), [this] { Close(); });
  if (!writing_) SendingDone();
}

// Everything queued is sent: end our direction and let the read under way see
// the peer close, so that the close does not reset what the peer has yet to read.
void StreamSession::SendingDone() {
  if (peerClosed_ || !ShutdownSend()) {
    Close();
    return;
  }
  sendShut_ = true;
}

void StreamSession::Close() {
  if (state_ == State::kClosed) return;
  state_ = State::kClosed;
  open_->store(false, std::memory_order_release);
  handler_ = nullptr;
  drainDeadline_.Cancel();
  CloseStream();  // the operations under way end aborted; their buffers are free from here
  queue_.Clear();
  gather_.clear();
}

void StreamSession::Abandon() {
  if (state_ == State::kOpen) Close();
}

void StreamSession::Fail(std::error_code error) {
  StreamHandler* handler = handler_;
  Close();
  if (handler != nullptr) handler->OnDisconnect(error);
}

}  // namespace korvane::platform
