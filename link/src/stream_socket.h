// CCstaStreamSocket: the TCP socket of a link worker, on an Asio context that the worker
// thread runs. It resolves and connects, keeps one read and at most one write under way,
// and turns their completions into notices for the worker: OnSocketConnect,
// OnSocketRead, OnSocketWrite and OnSocketClose, each with a Winsock cause (0 = none).
//
// Thread rules: everything runs on the worker thread except Post(), which any thread may
// call while the object lives.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "korvane/link/hresult.h"

namespace korvane::link {

class CCstaStreamSocket {
 public:
  static constexpr std::size_t kReadChunk = 16 * 1024;

  CCstaStreamSocket();
  virtual ~CCstaStreamSocket();
  CCstaStreamSocket(const CCstaStreamSocket&) = delete;
  CCstaStreamSocket& operator=(const CCstaStreamSocket&) = delete;

  // Runs `handler` on the worker thread.
  void Post(std::function<void()> handler);

 protected:
  // Creates the IPv4 socket; S_OK or the Winsock cause.
  HRESULT CreateSocket();
  // Resolves the host (dotted address or name) and starts the connection. 10022 when the
  // host cannot be resolved.
  HRESULT ConnectTo(long port, const std::string& host);
  // Writes all of [data, data + size); OnSocketWrite follows. The bytes must stay valid.
  void StartWrite(const std::uint8_t* data, std::size_t size);
  // Closes the socket; pending operations end without notices.
  void CloseSocket();
  bool IsOpen() const { return socket_.is_open(); }
  // Runs the context until Stop().
  void RunLoop();
  void StopLoop();
  // After the loop has stopped: runs what is still queued (every handler sees the socket
  // closed), so no handler outlives the object.
  void DrainLoop();

  virtual void OnSocketConnect(HRESULT cause) = 0;
  // `size` bytes were read into `data` (valid during the call).
  virtual void OnSocketRead(HRESULT cause, const std::uint8_t* data, std::size_t size) = 0;
  virtual void OnSocketWrite(HRESULT cause) = 0;
  // The peer closed the connection or it broke; cause 10054 when the peer closed cleanly.
  virtual void OnSocketClose(HRESULT cause) = 0;

 private:
  void StartRead();
  static HRESULT CauseOf(const std::error_code& error);

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  asio::ip::tcp::socket socket_;
  std::array<std::uint8_t, kReadChunk> input_;
  bool closing_ = false;
};

}  // namespace korvane::link
