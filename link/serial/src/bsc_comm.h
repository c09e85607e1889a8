// CBscComm: the block protocol (CBscEngine) on a serial port (CCommPort). It supplies
// the engine's writes, the acknowledgement timer (an Asio timer on the port's loop that
// runs a cycle when the time-out has passed), tracks the link state,
// and defines the cycle of the V.24 worker: run the transmit step whenever a read or a
// write completed or the timer ran out (the port keeps a read under way by itself).
//
// Acknowledgement time-out in milliseconds, kNoTimeout (0xFFFFFFFF) for none; the retry
// limit is the engine's (SetRetryLimit). The grace for the peer's '0'
// after its empty block crossed ours is kResetGraceMs whatever the time-out (a peer sends
// that '0' right behind its empty block); it runs on the loop's clock, so a test with a
// fake clock advances it and then makes the port read.
//
// Thread rules: everything on the worker thread, which runs the port's loop.
#pragma once

#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <optional>

#include "bsc_engine.h"
#include "comm_port.h"
#include "korvane/platform/clock.h"

namespace korvane::link {

class CBscComm : public CCommPort, public CBscEngine {
 public:
  static constexpr std::uint32_t kNoTimeout = 0xFFFFFFFF;
  static constexpr std::uint32_t kResetGraceMs = 200;

  explicit CBscComm(platform::EventLoop& loop);
  ~CBscComm() override;

  long Open(const std::string& devicePath, const CommSettings& settings);
  void Close();
  void SetAckTimeout(std::uint32_t milliseconds) { ackTimeout_ = milliseconds; }

  // Hands over one frame; false with the error in *error while not ready (21) or when
  // the port failed.
  bool Send(const std::uint8_t* data, long length, long* error);
  // One cycle: the transmit step. On failure the port is closed and OnPortFailed
  // reported; false.
  bool Step();

  bool IsConnected() const { return connected_; }
  bool IsReady() const { return ready_; }

 protected:
  virtual void OnLinkUp() = 0;
  virtual void OnFrameAcknowledged() = 0;
  virtual void OnFrameReceived(const std::uint8_t* data, long length) = 0;
  virtual void OnFrameAborted() = 0;
  virtual void OnFrameRefused() = 0;
  virtual void OnPortFailed(long error) = 0;

  // Closes the port and reports OnPortFailed, once.
  void FailPort(long error);

 private:
  // CCommPort
  void OnReadComplete(const std::uint8_t* data, std::size_t size) override;
  void OnWriteComplete(std::size_t size) override;
  void OnPortError(long error) override;

  // CBscEngine
  void OnAcknowledged() override;
  void OnSendAborted() override;
  void OnEstablished() override;
  void OnFrame(const std::uint8_t* data, long length) override;
  bool Write(const std::uint8_t* data, long length) override;
  bool CanWrite() override { return !WritePending(); }
  void StartAckTimer() override;
  bool AckTimerExpired() override;
  void StartResetGrace() override;
  bool ResetGraceExpired() override;
  void OnBlockRefused() override { OnFrameRefused(); }

  void ClearProtocol();

  platform::Clock& clock_;
  asio::steady_timer ackTimer_;
  asio::steady_timer graceTimer_;
  std::uint64_t graceEnd_ = 0;  // on clock_
  std::chrono::steady_clock::time_point ackDeadline_{};
  std::uint32_t ackTimeout_ = kNoTimeout;
  bool connected_ = false;
  bool ready_ = false;
  bool failed_ = false;
};

}  // namespace korvane::link
