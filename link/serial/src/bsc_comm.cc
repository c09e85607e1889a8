/*
 * Ties the block engine to port events: a completed read or write, or an expired timer, runs Step,
 * which makes one transmit step. Received bytes go through the engine first, whose callbacks keep
 * the link state here and pass the event on to the subclass. A failure closes the port and blocks
 * sending until an Open succeeds.
 */
#include "bsc_comm.h"

namespace korvane::link {

CBscComm::CBscComm(platform::EventLoop& loop)
    : CCommPort(loop),
      clock_(loop.clock()),
      ackTimer_(loop.context()),
      graceTimer_(loop.context()) {}

CBscComm::~CBscComm() = default;

long CBscComm::Open(const std::string& devicePath, const CommSettings& settings) {
  long error = CCommPort::Open(devicePath, settings);
  if (error == 0) {
    ClearProtocol();
    failed_ = false;
  }
  return error;
}

void CBscComm::Close() {
  CCommPort::Close();
  ackTimer_.cancel();
  graceTimer_.cancel();
  ClearProtocol();
}

void CBscComm::ClearProtocol() {
  Reset();
  ResetAckState();
  connected_ = ready_ = false;
}

bool CBscComm::Send(const std::uint8_t* data, long length, long* error) {
  if (!ready_ || failed_) {
    *error = bsc::kErrorNotReady;
    return false;
  }
  // One frame at a time: ready_ comes back only with the acknowledgement, the abort or a newly
  // established link.
  ready_ = false;
  if (SendFrame(data, length)) return true;
  *error = Failure();
  FailPort(Failure());
  return false;
}

bool CBscComm::Step() {
  if (failed_ || !IsOpen()) return false;
  if (!Pump()) {
    FailPort(Failure());
    return false;
  }
  return true;
}

void CBscComm::FailPort(long error) {
  if (failed_) return;
  // Set before Close and OnPortFailed, so that a failure raised from inside them is not reported
  // again.
  failed_ = true;
  Close();
  OnPortFailed(error);
}

void CBscComm::OnReadComplete(const std::uint8_t* data, std::size_t size) {
  Receive(data, static_cast<long>(size));
  if (IsOpen()) Step();
}

void CBscComm::OnWriteComplete(std::size_t) { Step(); }

void CBscComm::OnPortError(long error) { FailPort(error); }

void CBscComm::OnAcknowledged() {
  ready_ = true;
  OnFrameAcknowledged();
}

void CBscComm::OnSendAborted() {
  ready_ = true;
  OnFrameAborted();
}

void CBscComm::OnEstablished() {
  // When two resets cross, the peer's empty block and its later '0' both end up here; the second
  // must not set ready_ while a frame is still held.
  if (connected_) return;
  connected_ = ready_ = true;
  OnLinkUp();
}

void CBscComm::OnFrame(const std::uint8_t* data, long length) { OnFrameReceived(data, length); }

bool CBscComm::Write(const std::uint8_t* data, long length) {
  long error = 0;
  if (CCommPort::Write(data, length, &error)) return true;
  SetFailure(error);
  return false;
}

void CBscComm::StartAckTimer() {
  if (ackTimeout_ == kNoTimeout) return;
  ackDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ackTimeout_);
  ackTimer_.expires_at(ackDeadline_);
  ackTimer_.async_wait([this](const std::error_code& error) {
    if (!error) Step();
  });
}

bool CBscComm::AckTimerExpired() {
  // Reads and writes run steps too, so the deadline itself is compared; a step that comes early
  // does not count as a time-out.
  return ackTimeout_ != kNoTimeout && std::chrono::steady_clock::now() >= ackDeadline_;
}

void CBscComm::StartResetGrace() {
  graceEnd_ = clock_.SteadyMilliseconds() + kResetGraceMs;
  graceTimer_.expires_after(std::chrono::milliseconds(kResetGraceMs));
  graceTimer_.async_wait([this](const std::error_code& error) {
    if (!error) Step();
  });
}

bool CBscComm::ResetGraceExpired() { return clock_.SteadyMilliseconds() >= graceEnd_; }

}  // namespace korvane::link
