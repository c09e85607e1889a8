/*
 * Runs TCP connect, read and write as asynchronous Asio operations and reports their results
 * through the OnSocket virtuals. After a good connect one read follows another, the next starting
 * once OnSocketRead has returned, so input_ is not overwritten while in use. The handlers hold a
 * bare this, so at the end the loop is stopped and then drained before the object goes.
 */
#include "stream_socket.h"

#include <asio/connect.hpp>
#include <asio/ip/address_v4.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include "korvane/link/asn1_errors.h"
#include "winsock_cause.h"

namespace korvane::link {

CCstaStreamSocket::CCstaStreamSocket() : work_(asio::make_work_guard(io_)), socket_(io_) {}

CCstaStreamSocket::~CCstaStreamSocket() = default;

void CCstaStreamSocket::Post(std::function<void()> handler) {
  asio::post(io_, std::move(handler));
}

HRESULT CCstaStreamSocket::CauseOf(const std::error_code& error) {
  // End of stream is not in the system category, so without this test it would come out as
  // kWsaENetDown.
  if (error == asio::error::eof) return kWsaEConnReset;
  if (error.category() == asio::system_category()) return WinsockCauseFromErrno(error.value());
  return kWsaENetDown;
}

HRESULT CCstaStreamSocket::CreateSocket() {
  std::error_code error;
  socket_.open(asio::ip::tcp::v4(), error);
  return error ? CauseOf(error) : S_OK;
}

HRESULT CCstaStreamSocket::ConnectTo(long port, const std::string& host) {
  // Checked before the narrowing cast below, which would turn 65537 into port 1.
  if (port < 0 || port > 0xFFFF) return kWsaEInval;
  std::error_code error;
  asio::ip::address_v4 address = asio::ip::make_address_v4(host, error);
  if (error) {
    // Not a dotted address: look the name up, first IPv4 answer wins.
    asio::ip::tcp::resolver resolver(io_);
    // The lookup blocks the worker thread, and it overwrites the error left by the failed address
    // parse.
    auto answers = resolver.resolve(asio::ip::tcp::v4(), host, "", error);
    if (error || answers.empty()) return kWsaEInval;
    address = answers.begin()->endpoint().address().to_v4();
  }
  asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  socket_.async_connect(endpoint, [this](const std::error_code& result) {
    if (closing_ || result == asio::error::operation_aborted) return;
    if (result) {
      OnSocketConnect(CauseOf(result));
      return;
    }
    std::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    OnSocketConnect(S_OK);
    // OnSocketConnect may have closed the socket, so its state is tested again before reading.
    if (socket_.is_open() && !closing_) StartRead();
  });
  return S_OK;
}

void CCstaStreamSocket::StartRead() {
  socket_.async_read_some(asio::buffer(input_), [this](const std::error_code& error,
                                                       std::size_t size) {
    if (closing_ || error == asio::error::operation_aborted) return;
    if (error) {
      OnSocketClose(CauseOf(error));
      return;
    }
    OnSocketRead(S_OK, input_.data(), size);
    if (socket_.is_open() && !closing_) StartRead();
  });
}

void CCstaStreamSocket::StartWrite(const std::uint8_t* data, std::size_t size) {
  // Completes once, after the last byte or on an error, however many partial writes it takes.
  asio::async_write(socket_, asio::buffer(data, size),
                    [this](const std::error_code& error, std::size_t) {
                      if (closing_ || error == asio::error::operation_aborted) return;
                      OnSocketWrite(error ? CauseOf(error) : S_OK);
                    });
}

void CCstaStreamSocket::CloseSocket() {
  // Set before the close because a completion already queued carries its own result, not
  // operation_aborted; the flag silences it.
  closing_ = true;
  std::error_code ignored;
  socket_.close(ignored);
}

void CCstaStreamSocket::RunLoop() { io_.run(); }

void CCstaStreamSocket::DrainLoop() {
  closing_ = true;
  work_.reset();
  // A stopped context runs nothing until it is restarted; poll then runs the ready handlers
  // without waiting for more.
  io_.restart();
  io_.poll();
}

void CCstaStreamSocket::StopLoop() {
  work_.reset();
  io_.stop();
}

}  // namespace korvane::link
