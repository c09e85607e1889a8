// An outbound TCP connection attempt on an event loop: connects to an endpoint
// (MakeTcpEndpoint for configuration text) and reports once, with the
// connected socket (ready for a StreamConnection on the same loop) or the
// error: the system's (asio::error::connection_refused, network_unreachable,
// ...) or asio::error::timed_out when the time-out passed first. The time-out
// runs on the loop's timers, so it follows the loop's Clock; zero leaves it to
// the system.
//
// Thread rules: loop thread only; OnConnect runs there, never inside Connect.
// The handler may connect again or destroy the connector from inside
// OnConnect. Cancel (and the destructor) ends an attempt without a report. The
// handler and the loop must outlive the connector.
#pragma once

#include <asio/ip/tcp.hpp>
#include <chrono>
#include <memory>
#include <system_error>

#include "korvane/platform/event_loop.h"

namespace korvane::platform {

class ConnectHandler {
 public:
  virtual ~ConnectHandler() = default;
  // `socket` is connected when `error` is clear, closed otherwise.
  virtual void OnConnect(std::error_code error, asio::ip::tcp::socket socket) = 0;
};

class TcpConnector {
 public:
  TcpConnector(EventLoop& loop, ConnectHandler& handler);
  ~TcpConnector();
  TcpConnector(const TcpConnector&) = delete;
  TcpConnector& operator=(const TcpConnector&) = delete;

  // Starts the attempt; OnConnect follows unless this returns an error
  // (asio::error::already_started while one is under way, or the system's when
  // no socket can be made).
  std::error_code Connect(const asio::ip::tcp::endpoint& peer,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());
  void Cancel();
  bool IsConnecting() const;

 private:
  class Attempt;

  EventLoop& loop_;
  ConnectHandler& handler_;
  std::shared_ptr<Attempt> attempt_;  // the latest; kept alive by its connect under way
};

}  // namespace korvane::platform
