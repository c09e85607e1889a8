/*
 * Serves framed requests over a Unix stream socket with asynchronous reads and writes on one event
 * loop. Start prepares the directory, clears a dead socket file, binds and listens, then arms
 * Accept, which re-arms itself after each connection. A connection becomes a Session that parses
 * frames from its input buffer, passes each to the handler and queues the reply. The acceptor, the
 * handler and the stop flag sit in a shared State that pending operations hold too, so it can
 * outlive the LocalServer. There are no locks, so all of it must stay on the loop's thread.
 */
#include "local_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <deque>
#include <system_error>

#include "korvane/platform/locations.h"

namespace korvane::tapi::host {

using asio::local::stream_protocol;

// Owned jointly by the server, its sessions and the pending accept. A completion that arrives
// after the LocalServer is gone can still read `stopped` here.
struct LocalServer::State {
  explicit State(asio::io_context& context) : acceptor(context) {}
  stream_protocol::acceptor acceptor;
  std::filesystem::path path;
  Handler handler;
  CloseHook onClose;
  bool stopped = false;
};

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// No list of sessions exists: each one lives through the shared_ptr its pending read or write
// captures, and is destroyed when the last of those completes.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(stream_protocol::socket socket, std::shared_ptr<LocalServer::State> server)
      : socket_(std::move(socket)), server_(std::move(server)) {}

  void Begin() { Read(); }

 private:
  void Read() {
    chunk_.resize(kReadChunk);
    socket_.async_read_some(asio::buffer(chunk_),
                            [self = shared_from_this()](std::error_code error, std::size_t n) {
                              self->OnRead(error, n);
                            });
  }

  void OnRead(std::error_code error, std::size_t n) {
    // Stop closes only the acceptor, so a session learns of it here, when its next read completes.
    if (error || server_->stopped) return End();
    input_.insert(input_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(n));
    // One read may bring half a frame or several. The loop answers the complete ones in order and
    // leaves the rest in input_ for the next read to extend.
    for (;;) {
      client::ParseResult parsed = client::ParseFrame(input_);
      if (parsed.status == client::ParseStatus::kBad) return End();
      if (parsed.status == client::ParseStatus::kNeedMore) break;
      input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(parsed.used));
      Write(client::EncodeFrame(parsed.frame.type, server_->handler(parsed.frame, state_)));
    }
    Read();
  }

  void Write(client::Bytes frame) {
    // Only one async_write may run on the socket, or the bytes of two replies could mix. A size of
    // 1 means nothing was in flight, so this call starts the write; otherwise the completion picks
    // the frame up.
    output_.push_back(std::move(frame));
    if (output_.size() == 1) WriteFront();
  }

  void WriteFront() {
    asio::async_write(socket_, asio::buffer(output_.front()),
                      [self = shared_from_this()](std::error_code error, std::size_t) {
                        if (error) return self->End();
                        // The front frame is popped only now because asio::buffer merely refers to
                        // its bytes. A deque keeps that reference valid while Write appends behind
                        // it.
                        self->output_.pop_front();
                        if (!self->output_.empty()) self->WriteFront();
                      });
  }

  void End() {
    // A read and a write can both fail on one connection. The flag makes the close hook run once,
    // so what the session kept is handed over a single time.
    if (ended_) return;
    ended_ = true;
    std::error_code ignored;
    socket_.close(ignored);
    if (server_->onClose) server_->onClose(state_);
  }

  stream_protocol::socket socket_;
  std::shared_ptr<LocalServer::State> server_;
  client::Bytes chunk_;
  client::Bytes input_;
  std::deque<client::Bytes> output_;
  ClientSession state_;
  bool ended_ = false;
};

bool SameUserPeer(stream_protocol::socket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // The kernel reports the peer's credentials as they were at connect time; a failed query counts
  // as a foreign user.
  if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return false;
  }
  return credentials.uid == ::geteuid();
}

void Accept(const std::shared_ptr<LocalServer::State>& state) {
  state->acceptor.async_accept([state](std::error_code error, stream_protocol::socket socket) {
    // Closing the acceptor completes the pending accept with operation_aborted, which ends the
    // chain. Other errors and rejected peers fall through to the next accept.
    if (state->stopped || error == asio::error::operation_aborted) return;
    if (!error && SameUserPeer(socket)) {
      std::make_shared<Session>(std::move(socket), state)->Begin();
    }
    Accept(state);
  });
}

bool PrepareDirectory(const std::filesystem::path& directory, std::string* error) {
  if (platform::CreateDirectories(directory, 0700) || ::chmod(directory.c_str(), 0700) != 0) {
    *error = "cannot prepare " + directory.string();
    return false;
  }
  return true;
}

// A socket file that still answers belongs to a running host.
bool LiveSocket(asio::io_context& context, const std::filesystem::path& path) {
  stream_protocol::socket probe(context);
  std::error_code code;
  probe.connect(stream_protocol::endpoint(path.string()), code);
  return !code;
}

}  // namespace

std::unique_ptr<LocalServer> LocalServer::Start(asio::io_context& context,
                                                const std::filesystem::path& path, Handler handler,
                                                CloseHook onClose, std::string* error) {
  if (!PrepareDirectory(path.parent_path(), error)) return nullptr;
  std::error_code code;
  // symlink_status does not follow links, so a dangling link at the path is found and removed as
  // well.
  if (std::filesystem::exists(std::filesystem::symlink_status(path))) {
    if (LiveSocket(context, path)) {
      *error = "another TAPI host serves " + path.string();
      return nullptr;
    }
    std::filesystem::remove(path, code);
  }
  auto state = std::make_shared<State>(context);
  state->path = path;
  state->handler = std::move(handler);
  state->onClose = std::move(onClose);
  // Each step runs only while `code` is clear, so the message below names the first failure.
  // Listening comes after the chmod, so nobody can connect while the file still has the mode that
  // bind gave it.
  state->acceptor.open(stream_protocol(), code);
  if (!code) state->acceptor.bind(stream_protocol::endpoint(path.string()), code);
  // The owner-only directory already keeps others out; the socket follows suit.
  if (!code && ::chmod(path.c_str(), 0600) != 0)
    code = std::error_code(errno, std::generic_category());
  if (!code) state->acceptor.listen(asio::socket_base::max_listen_connections, code);
  if (code) {
    *error = "cannot listen on " + path.string() + ": " + code.message();
    return nullptr;
  }
  Accept(state);
  return std::unique_ptr<LocalServer>(new LocalServer(state));
}

LocalServer::~LocalServer() { Stop(); }

void LocalServer::Stop() {
  // Stop may be called before the destructor calls it again. The early return also keeps a second
  // call from deleting a socket file that a later host has created at the same path.
  if (state_->stopped) return;
  state_->stopped = true;
  std::error_code ignored;
  state_->acceptor.close(ignored);
  std::filesystem::remove(state_->path, ignored);
}

}  // namespace korvane::tapi::host
