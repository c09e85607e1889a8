// The node's listening socket: it routes each accept notification to the node's
// AcceptClient, which takes the waiting connection with Accept.
#pragma once

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <optional>
#include <system_error>

#include "korvane/dispatcher/node_object.h"
#include "korvane/platform/tcp_acceptor.h"

namespace korvane::dispatcher {

class CProtoService::XListenSocket final : private platform::AcceptHandler {
 public:
  static constexpr int kBacklog = 5;

  XListenSocket(CProtoService& owner, platform::EventLoop& loop);
  // Closes the listener.
  ~XListenSocket() override;

  // 0.0.0.0:port with address reuse; the failed stage with a failure.
  std::error_code Listen(std::int32_t port, platform::ListenStage& failedStage);
  void Close() { acceptor_.Close(); }
  std::uint16_t port() const { return acceptor_.port(); }

  // Hands the waiting connection to `client`; false, with the last error, when none waits
  // or it cannot be taken.
  bool Accept(CXSocket& client);
  // An accept failure at `now` (a tick count) is logged at most once a period.
  bool MayLogFailure(std::uint32_t now);

 private:
  void OnAccept(asio::ip::tcp::socket socket) override;
  void OnAcceptError(std::error_code error) override;

  CProtoService& owner_;
  platform::TcpAcceptor acceptor_;
  std::optional<asio::ip::tcp::socket> waiting_;
  std::optional<std::uint32_t> failureLoggedAt_;
};

}  // namespace korvane::dispatcher
