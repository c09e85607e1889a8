#include "korvane/platform/stream_connection.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <asio/error.hpp>
#include <asio/post.hpp>
#include <utility>

#include "stream_session.h"

namespace korvane::platform {
namespace {

constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 6;

// A session over one kind of Asio stream.
template <class Stream>
class AsioStreamSession final : public StreamSession {
 public:
  AsioStreamSession(EventLoop& loop, Stream stream, std::size_t readChunk)
      : StreamSession(loop, readChunk), stream_(std::move(stream)) {}

 private:
  void ReadSome(asio::mutable_buffer into) override {
    stream_.async_read_some(
        into, [this, self = shared_from_this()](const std::error_code& error, std::size_t size) {
          OnReadDone(error, size);
        });
  }
  // Asio's composed write hands the system at most 16 buffers a call: the gather list goes
  // out in calls of its own, each taking all that is left, until it is through.
  void WriteAll(const std::vector<asio::const_buffer>& buffers) override {
    unwritten_.assign(buffers.begin(), buffers.end());
    WriteRest();
  }
  void WriteRest() {
    // A span: the operation keeps a copy of the sequence it is given.
    stream_.async_write_some(
        std::span<const asio::const_buffer>(unwritten_),
        [this, self = shared_from_this()](const std::error_code& error, std::size_t written) {
          if (!error && !IsClosed() && DropWritten(written)) {
            WriteRest();
          } else {
            OnWriteDone(error);
          }
        });
  }
  // Takes the octets written off the front; true while some are left.
  bool DropWritten(std::size_t written) {
    auto first = unwritten_.begin();
    while (first != unwritten_.end() && written >= first->size()) written -= (first++)->size();
    unwritten_.erase(unwritten_.begin(), first);
    if (unwritten_.empty()) return false;
    unwritten_.front() += written;
    return true;
  }
  std::size_t ReadNow(asio::mutable_buffer into, std::error_code& error) override;
  bool ShutdownSend() override;
  void CloseStream() override {
    std::error_code ignored;
    stream_.close(ignored);
  }

  Stream stream_;
  std::vector<asio::const_buffer> unwritten_;  // of the write under way
};

// The system's receive itself: Asio's synchronous one waits once nothing has arrived.
template <>
std::size_t AsioStreamSession<asio::ip::tcp::socket>::ReadNow(asio::mutable_buffer into,
                                                              std::error_code& error) {
  ssize_t size = ::recv(stream_.native_handle(), into.data(), into.size(), MSG_DONTWAIT);
  if (size > 0) return static_cast<std::size_t>(size);
  if (size == 0) {
    error = asio::error::eof;
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    error = asio::error::would_block;
  } else {
    error = std::error_code(errno, asio::error::get_system_category());
  }
  return 0;
}

// A terminal line's bytes come a few at a time: the loop's reads serve it well.
template <>
std::size_t AsioStreamSession<asio::posix::stream_descriptor>::ReadNow(asio::mutable_buffer,
                                                                       std::error_code& error) {
  error = asio::error::would_block;
  return 0;
}

template <>
bool AsioStreamSession<asio::ip::tcp::socket>::ShutdownSend() {
  std::error_code error;
  stream_.shutdown(asio::ip::tcp::socket::shutdown_send, error);
  return !error;
}

// A terminal line has no direction of its own to end.
template <>
bool AsioStreamSession<asio::posix::stream_descriptor>::ShutdownSend() {
  return false;
}

// A peer that vanished without a close (power cut, cable pulled) is found within about two
// minutes of silence instead of the system's two hours.
void KeepAlive(asio::ip::tcp::socket& socket) {
  std::error_code ignored;
  socket.set_option(asio::socket_base::keep_alive(true), ignored);
  const int fd = socket.native_handle();
  for (const auto& [option, value] : {std::pair{TCP_KEEPIDLE, kKeepAliveIdleSeconds},
                                      std::pair{TCP_KEEPINTVL, kKeepAliveIntervalSeconds},
                                      std::pair{TCP_KEEPCNT, kKeepAliveProbes}}) {
    ::setsockopt(fd, IPPROTO_TCP, option, &value, sizeof value);
  }
}

}  // namespace

StreamConnection::StreamConnection(EventLoop& loop, asio::ip::tcp::socket socket,
                                   StreamHandler& handler, std::size_t readChunk) {
  std::error_code ignored;
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  KeepAlive(socket);
  session_ = std::make_shared<AsioStreamSession<asio::ip::tcp::socket>>(loop, std::move(socket),
                                                                        readChunk);
  session_->Start(handler);
}

StreamConnection::StreamConnection(EventLoop& loop, asio::posix::stream_descriptor stream,
                                   StreamHandler& handler)
    : session_(std::make_shared<AsioStreamSession<asio::posix::stream_descriptor>>(
          loop, std::move(stream), kReadChunk)) {
  session_->Start(handler);
}

StreamConnection::~StreamConnection() { session_->Abandon(); }

bool StreamConnection::Write(std::span<const std::uint8_t> bytes) {
  if (!session_->IsOpen()) return false;
  return session_->Write(bytes);
}

bool StreamConnection::Write(std::vector<std::uint8_t>&& bytes) {
  return session_->Write(std::move(bytes));
}

std::size_t StreamConnection::QueuedBytes() const { return session_->QueuedBytes(); }

void StreamConnection::SuspendReading() { session_->SuspendReading(); }

void StreamConnection::ResumeReading() { session_->ResumeReading(); }

bool StreamConnection::IsReadingSuspended() const { return session_->IsReadingSuspended(); }

void StreamConnection::Close() { session_->Close(); }

void StreamConnection::CloseAfterDrain(std::chrono::milliseconds limit) {
  session_->CloseAfterDrain(limit);
}

bool StreamConnection::IsOpen() const { return session_->IsOpen(); }

StreamHandle StreamConnection::Handle() const {
  return StreamHandle(session_, session_->OpenFlag(), session_->loop().SharedContext());
}

StreamHandle::StreamHandle(std::weak_ptr<StreamSession> session,
                           std::shared_ptr<const std::atomic<bool>> open,
                           std::shared_ptr<asio::io_context> io)
    : session_(std::move(session)), open_(std::move(open)), io_(std::move(io)) {}

bool StreamHandle::IsOpen() const { return open_ && open_->load(std::memory_order_acquire); }

// The session is only ever locked on the loop thread, so it never ends on another one.
bool StreamHandle::Write(std::vector<std::uint8_t> bytes) const {
  if (!IsOpen()) return false;
  asio::post(*io_, [session = session_, bytes = std::move(bytes)]() mutable {
    if (auto live = session.lock()) live->Write(std::move(bytes));
  });
  return true;
}

void StreamHandle::Close() const {
  if (!IsOpen()) return;
  asio::post(*io_, [session = session_] {
    if (auto live = session.lock()) live->Close();
  });
}

}  // namespace korvane::platform
