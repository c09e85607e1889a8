/*
 * Listens on one TCP endpoint and passes accepted sockets to an AcceptHandler, one accept at a
 * time. Listen opens a Core and starts the first accept; each completion starts the next, at once
 * or after a pause. The accept under way shares ownership of the Core, which may thus outlive the
 * TcpAcceptor; a null handler_ tells a late completion to do nothing.
 */
#include "korvane/platform/tcp_acceptor.h"

#include <asio/error.hpp>
#include <utility>

#include "close_on_exec.h"
#include "loop/loop_deadline.h"

namespace korvane::platform {
namespace {

// The peer went away between its connect and our accept: nothing to wait for.
bool PeerGaveUp(const std::error_code& error) {
  return error == asio::error::connection_aborted || error == asio::error::connection_reset;
}

}  // namespace

// One listening socket and the accept under way on it.
class TcpAcceptor::Core : public std::enable_shared_from_this<Core> {
 public:
  Core(EventLoop& loop, AcceptHandler& handler)
      : acceptor_(loop.context()), handler_(&handler), retry_(loop) {}

  // A failure to open, set the option or bind is reported as kBind, one to listen as kListen.
  // Failing also clears handler_, so a Core cannot be opened again.
  std::error_code Open(const asio::ip::tcp::endpoint& endpoint, int backlog, ListenStage& stage) {
    std::error_code error;
    stage = ListenStage::kBind;
    acceptor_.open(endpoint.protocol(), error);
    if (!error) {
      KeepFromChildProcesses(acceptor_);
      // Has to come before bind, which is where the option takes effect: a restarted listener can
      // then bind while old connections sit in TIME_WAIT.
      acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
    }
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) {
      stage = ListenStage::kListen;
      acceptor_.listen(backlog, error);
    }
    if (error) Close();
    return error;
  }

  void Accept() {
    acceptor_.async_accept(
        [self = shared_from_this()](const std::error_code& error, asio::ip::tcp::socket socket) {
          self->OnAccepted(error, std::move(socket));
        });
  }

  void Close() {
    handler_ = nullptr;
    retry_.Cancel();
    std::error_code ignored;
    acceptor_.close(ignored);
  }

  asio::ip::tcp::endpoint LocalEndpoint() const {
    std::error_code ignored;
    return acceptor_.local_endpoint(ignored);
  }

 private:
  void OnAccepted(const std::error_code& error, asio::ip::tcp::socket socket) {
    if (handler_ == nullptr) return;  // closed: the accept ended aborted or came too late
    if (error) {
      handler_->OnAcceptError(error);
      if (handler_ == nullptr) return;  // closed from inside the report
      if (PeerGaveUp(error)) {
        Accept();
      } else {
        // Other errors, such as having no descriptors left, tend to last: accepting again at once
        // would spin the loop.
        retry_.Arm(kRetryPause, weak_from_this(), [this] {
          if (handler_ != nullptr) Accept();
        });
      }
      return;
    }
    KeepFromChildProcesses(socket);
    handler_->OnAccept(std::move(socket));
    // OnAccept may have closed the acceptor; the completion's own reference keeps this Core alive
    // to check.
    if (handler_ != nullptr) Accept();
  }

  asio::ip::tcp::acceptor acceptor_;
  AcceptHandler* handler_;  // null once closed
  LoopDeadline retry_;
};

TcpAcceptor::TcpAcceptor(EventLoop& loop, AcceptHandler& handler)
    : loop_(loop), handler_(handler) {}

TcpAcceptor::~TcpAcceptor() { Close(); }

std::error_code TcpAcceptor::Listen(const asio::ip::tcp::endpoint& endpoint, int backlog,
                                    ListenStage* failedStage) {
  ListenStage stage = ListenStage::kBind;
  if (failedStage != nullptr) *failedStage = stage;
  if (core_) return asio::error::already_open;
  auto core = std::make_shared<Core>(loop_, handler_);
  if (std::error_code error = core->Open(endpoint, backlog, stage)) {
    if (failedStage != nullptr) *failedStage = stage;
    return error;
  }
  // Kept only once open, so after a failed Listen another may be tried.
  core_ = std::move(core);
  core_->Accept();
  return {};
}

void TcpAcceptor::Close() {
  if (!core_) return;
  core_->Close();
  core_.reset();
}

asio::ip::tcp::endpoint TcpAcceptor::LocalEndpoint() const {
  return core_ ? core_->LocalEndpoint() : asio::ip::tcp::endpoint{};
}

}  // namespace korvane::platform
