/*
 * Makes one outgoing TCP connection at a time, with an optional time limit, and reports the
 * outcome to a ConnectHandler. Connect creates an Attempt that races the connect against a
 * deadline; both end in Report, which lets only the first through. An error returned by Connect
 * itself means that no OnConnect follows.
 */
#include "korvane/platform/tcp_connector.h"

#include <asio/error.hpp>
#include <utility>

#include "close_on_exec.h"
#include "loop/loop_deadline.h"

namespace korvane::platform {

// One connection attempt: whichever ends first, the connect or the time-out,
// makes the report; the other then finds the attempt over.
class TcpConnector::Attempt : public std::enable_shared_from_this<Attempt> {
 public:
  Attempt(EventLoop& loop, ConnectHandler& handler)
      : loop_(loop), socket_(loop.context()), handler_(&handler), deadline_(loop) {}

  std::error_code Start(const asio::ip::tcp::endpoint& peer, std::chrono::milliseconds timeout) {
    std::error_code error;
    socket_.open(peer.protocol(), error);
    if (error) return error;
    KeepFromChildProcesses(socket_);
    socket_.async_connect(
        peer, [self = shared_from_this()](const std::error_code& result) { self->Report(result); });
    // Zero or a negative timeout arms no deadline: the attempt then lasts until the system gives
    // up or Cancel is called.
    if (timeout > std::chrono::milliseconds::zero()) {
      deadline_.Arm(timeout, weak_from_this(), [this] { Report(asio::error::timed_out); });
    }
    return {};
  }

  void Cancel() {
    handler_ = nullptr;
    deadline_.Cancel();
    std::error_code ignored;
    socket_.close(ignored);
  }

  bool IsPending() const { return handler_ != nullptr; }

 private:
  void Report(const std::error_code& error) {
    ConnectHandler* handler = handler_;
    if (handler == nullptr) return;
    // Cleared before the callback, so IsConnecting is already false there and the handler may call
    // Connect again from inside OnConnect.
    handler_ = nullptr;
    deadline_.Cancel();
    if (error) {
      std::error_code ignored;
      socket_.close(ignored);  // a connect still under way ends aborted
      // On failure the handler gets a fresh, unopened socket.
      handler->OnConnect(error, asio::ip::tcp::socket(loop_.context()));
      return;
    }
    handler->OnConnect(error, std::move(socket_));
  }

  EventLoop& loop_;
  asio::ip::tcp::socket socket_;
  ConnectHandler* handler_;  // null once reported or cancelled
  LoopDeadline deadline_;
};

TcpConnector::TcpConnector(EventLoop& loop, ConnectHandler& handler)
    : loop_(loop), handler_(handler) {}

TcpConnector::~TcpConnector() { Cancel(); }

std::error_code TcpConnector::Connect(const asio::ip::tcp::endpoint& peer,
                                      std::chrono::milliseconds timeout) {
  // A reported attempt may still sit in attempt_; it no longer counts as connecting and the next
  // Connect replaces it.
  if (IsConnecting()) return asio::error::already_started;
  auto attempt = std::make_shared<Attempt>(loop_, handler_);
  if (std::error_code error = attempt->Start(peer, timeout)) return error;
  attempt_ = std::move(attempt);
  return {};
}

void TcpConnector::Cancel() {
  if (attempt_) attempt_->Cancel();
  attempt_.reset();
}

bool TcpConnector::IsConnecting() const { return attempt_ && attempt_->IsPending(); }

}  // namespace korvane::platform
