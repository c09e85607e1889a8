// CCommPort: one serial port as a stream connection on the V.24 worker's event loop: a
// tty opened without becoming the controlling terminal, set raw through termios, read
// continuously, with at most one write under way. Completions arrive as OnReadComplete,
// OnWriteComplete and OnPortError (a Windows error number) on the loop's thread.
//
// Only device paths from the serial port table (serial_port_table.h) are opened here.
//
// Thread rules: the loop's thread only; the loop must outlive the port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/stream_connection.h"

namespace korvane::link {

// The line settings: the baud rate, 8 data bits, no parity, one stop bit, no flow control.
struct CommSettings {
  long baudRate = 9600;
};

class CCommPort : private platform::StreamHandler {
 public:
  static constexpr long kErrorAlreadyInitialized = 1247;

  explicit CCommPort(platform::EventLoop& loop) : loop_(loop) {}
  ~CCommPort() override;
  CCommPort(const CCommPort&) = delete;
  CCommPort& operator=(const CCommPort&) = delete;

  // Opens and configures the device, raises DTR (where the device cannot, as on a
  // pseudo-terminal, that is traced as a warning) and starts reading. 0 or the Windows
  // error number.
  long Open(const std::string& devicePath, const CommSettings& settings);
  // Closes the port at once; no completion follows.
  void Close();
  bool IsOpen() const { return connection_ && connection_->IsOpen(); }

  // Starts writing a copy of the bytes; false (error in *error) when a write is pending
  // (21) or the port is closed.
  bool Write(const std::uint8_t* data, long length, long* error);
  bool WritePending() const { return IsOpen() && connection_->QueuedBytes() != 0; }

  // The termios speed for a baud rate; false for a rate the line cannot run.
  static bool SpeedOf(long baudRate, unsigned* speed);
  // The Windows error number for an errno value.
  static long ErrorOf(int errnoValue);

 protected:
  virtual void OnReadComplete(const std::uint8_t* data, std::size_t size) = 0;
  virtual void OnWriteComplete(std::size_t size) = 0;
  virtual void OnPortError(long error) = 0;

 private:
  static long ErrorOf(const std::error_code& error);

  // platform::StreamHandler
  platform::DataResult OnData(std::span<const std::uint8_t> bytes) override;
  void OnSent(std::size_t octets) override { OnWriteComplete(octets); }
  void OnDisconnect(std::error_code error) override { OnPortError(ErrorOf(error)); }

  platform::EventLoop& loop_;
  std::optional<platform::StreamConnection> connection_;
};

}  // namespace korvane::link
