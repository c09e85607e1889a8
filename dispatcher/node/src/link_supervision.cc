// The heartbeat exchange with the node and the abort that a close of the link waits for.
#include "korvane/dispatcher/link_supervision.h"

#include <chrono>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/platform/clock.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

constexpr int kAbortSourceServiceProvider = 1;
constexpr int kAbortSourceServiceUser = 0;
constexpr std::chrono::milliseconds kAbortPollInterval{5};

}  // namespace

// --- the heartbeat -----------------------------------------------------------------------

void CLinkSupervision::Supervise() {
  if (counter_ == 0) return;
  ++counter_;
  if (!outstanding_) {
    if (counter_ > period_) SendHeartbeat();
    return;
  }
  if (counter_ <= period_ + timeout_) return;
  counter_ = 0;
  node_.OnHeartbeatTimeout();
  // Once the abort is written, the link client's disconnect runs the link-lost handling
  // once more.
  AbortAndCloseLink();
}

void CLinkSupervision::SendHeartbeat() {
  heartbeatInvokeId_ = node_.GetNextInvokeId();
  outstanding_ = true;
  // The count goes on from the last life sign: the time-out is the wait for the answer,
  // not a second period after the heartbeat.
  if (counter_ == 0) counter_ = 1;
  node_.SendToNode(units::SystemStatusInvoke(heartbeatInvokeId_));
}

// --- the abort before a close ------------------------------------------------------------

void CLinkSupervision::AbortAndCloseLink() {
  abortUnderway_ = true;
  closeAfterAbort_ = false;  // a completion inside the send only notes it
  abortSentAt_ = platform::TickCount();
  const bool handed = node_.HandAbort(kAbortSourceServiceUser);
  if (!handed || !abortUnderway_) {
    abortUnderway_ = false;
    node_.CloseLinkAsTimeout();
    return;
  }
  closeAfterAbort_ = true;
}

void CLinkSupervision::OnAbortWritten() {
  if (!abortUnderway_) return;
  abortUnderway_ = false;
  if (closeAfterAbort_) CloseAfterAbort();
}

void CLinkSupervision::CloseOverdueAbort() {
  if (closeAfterAbort_ && platform::TickCount() - abortSentAt_ >= kAbortDrainLimitMs) {
    CloseAfterAbort();
  }
}

void CLinkSupervision::CloseAfterAbort() {
  closeAfterAbort_ = false;
  abortUnderway_ = false;
  node_.CloseLinkAsTimeout();
}

void CLinkSupervision::AbortBeforeRelease() {
  closeAfterAbort_ = false;
  abortUnderway_ = true;
  const bool handed = node_.HandAbort(kAbortSourceServiceProvider);
  // The completion arrives through the loop; from inside one of its handlers there is no
  // waiting for it.
  if (handed && !loop_.IsInLoopThread()) {
    const std::uint32_t start = platform::TickCount();
    while (abortUnderway_ && platform::TickCount() - start < kAbortDrainLimitMs) {
      loop_.Poll();
      if (abortUnderway_) platform::Sleep(kAbortPollInterval);
    }
  }
  abortUnderway_ = false;
}

}  // namespace korvane::dispatcher
