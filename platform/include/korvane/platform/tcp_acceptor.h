// A TCP listener on an event loop: binds an address and port (port 0: one the
// system chooses, see port()), listens, and hands each accepted socket to its
// AcceptHandler, ready for a StreamConnection on the same loop.
//
// The address may be taken again at once after a listener ended, while its old
// connections linger (SO_REUSEADDR); a port that another socket listens on is
// refused. Listen reports failures as a value (asio::error::address_in_use,
// the system's error, or asio::error::already_open while listening), and on
// request the stage that failed, and then leaves the acceptor closed. A failed accept is reported
// to OnAcceptError and the listener goes on: at once when the peer gave up, after kRetryPause when
// the process ran out of something (descriptors, memory), so it does not spin.
//
// Thread rules: loop thread only; OnAccept runs there, never inside Listen.
// The handler may close or destroy the acceptor, or listen again, from inside
// OnAccept. Close (and the destructor) stops accepting at once: no OnAccept
// follows, and connections accepted before stay with their owners. The
// handler and the loop must outlive the acceptor.
#pragma once

#include <asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <system_error>

#include "korvane/platform/event_loop.h"

namespace korvane::platform {

class AcceptHandler {
 public:
  virtual ~AcceptHandler() = default;
  // A new connection, its socket on the acceptor's loop; the peer's address is
  // socket.remote_endpoint().
  virtual void OnAccept(asio::ip::tcp::socket socket) = 0;
  // An accept failed (the listener goes on); for the owner's trace.
  virtual void OnAcceptError(std::error_code /*error*/) {}
};

// Where Listen failed: making and binding the socket, or listening on it.
enum class ListenStage { kBind, kListen };

class TcpAcceptor {
 public:
  static constexpr int kMaxBacklog = asio::socket_base::max_listen_connections;
  static constexpr std::chrono::milliseconds kRetryPause{100};

  TcpAcceptor(EventLoop& loop, AcceptHandler& handler);
  ~TcpAcceptor();
  TcpAcceptor(const TcpAcceptor&) = delete;
  TcpAcceptor& operator=(const TcpAcceptor&) = delete;

  // `failedStage`, when given, receives the stage of a failure (kBind also for
  // already_open).
  std::error_code Listen(const asio::ip::tcp::endpoint& endpoint, int backlog = kMaxBacklog,
                         ListenStage* failedStage = nullptr);
  void Close();
  bool IsListening() const { return core_ != nullptr; }

  // The bound address and port; empty (port 0) while not listening.
  asio::ip::tcp::endpoint LocalEndpoint() const;
  std::uint16_t port() const { return LocalEndpoint().port(); }

 private:
  class Core;

  EventLoop& loop_;
  AcceptHandler& handler_;
  std::shared_ptr<Core> core_;  // one per Listen; kept alive by the accept under way
};

}  // namespace korvane::platform
