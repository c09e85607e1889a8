// CCommPort: one serial port on an Asio context that the V.24 worker thread runs: a tty
// opened without becoming the controlling terminal, set raw through termios, with one
// read and at most one write under way. Completions arrive as OnReadComplete,
// OnWriteComplete and OnPortError (a Windows error number) on the worker thread.
//
// Only device paths from the serial port table (serial_port_table.h) are opened here.
//
// Thread rules: everything on the worker thread except Post(), which any thread may call
// while the object lives.
#pragma once

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvane::link {

// The line settings: the baud rate, 8 data bits, no parity, one stop bit, no flow control.
struct CommSettings {
  long baudRate = 9600;
};

class CCommPort {
 public:
  static constexpr long kErrorAlreadyInitialized = 1247;

  CCommPort();
  virtual ~CCommPort();
  CCommPort(const CCommPort&) = delete;
  CCommPort& operator=(const CCommPort&) = delete;

  // Opens and configures the device and raises DTR (where the device cannot, as on a
  // pseudo-terminal, that is traced as a warning). 0 or the Windows error number.
  long Open(const std::string& devicePath, const CommSettings& settings);
  void Close();
  bool IsOpen() const { return port_.is_open(); }

  // Starts writing a copy of the bytes; false (error in *error) when a write is pending
  // (21) or the port is closed.
  bool Write(const std::uint8_t* data, long length, long* error);
  bool WritePending() const { return writePending_; }
  // Starts a read into the read buffer.
  bool StartRead(long* error);
  bool ReadPending() const { return readPending_; }

  void Post(std::function<void()> handler);

  // The termios speed for a baud rate; false for a rate the line cannot run.
  static bool SpeedOf(long baudRate, unsigned* speed);
  // The Windows error number for an errno value.
  static long ErrorOf(int errnoValue);

 protected:
  virtual void OnReadComplete(const std::uint8_t* data, std::size_t size) = 0;
  virtual void OnWriteComplete(std::size_t size) = 0;
  virtual void OnPortError(long error) = 0;

  asio::io_context& PortContext() { return io_; }
  void RunLoop();
  void StopLoop();
  // After the loop has stopped: runs what is still queued, so no handler outlives us.
  void DrainLoop();

 private:
  static long ErrorOf(const std::error_code& error);

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  asio::posix::stream_descriptor port_;
  std::vector<std::uint8_t> writing_;
  std::vector<std::uint8_t> reading_;
  bool writePending_ = false;
  bool readPending_ = false;
  unsigned generation_ = 0;  // completions of a closed port are ignored
};

}  // namespace korvane::link
