/*
 * Handles answers that match no pending request: it remembers which cross references are being
 * stopped, sends the cleanup units one at a time and limits the trace lines. SendCleanup queues a
 * unit, SendNext hands it to SendOutCstaData, and Sent releases the next one. The mutex guards all
 * of this state and is not held while sending or tracing.
 */
#include "korvane/provider_link/unsolicited_answers.h"

#include "korvane/platform/clock.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider_link/send_out.h"

namespace korvane::provider {
namespace {

const char* KindName(UnmatchedAnswer kind) {
  switch (kind) {
    case UnmatchedAnswer::kResult:
      return "results";
    case UnmatchedAnswer::kError:
      return "errors";
    case UnmatchedAnswer::kReject:
      return "rejects";
  }
  return "answers";
}

}  // namespace

bool UnsolicitedAnswers::StopPending(const std::string& crossRef) const {
  std::lock_guard guard(mutex_);
  return stopping_.contains(crossRef);
}

void UnsolicitedAnswers::StopStarted(const std::string& crossRef, tapi::DWORD invokeId) {
  std::lock_guard guard(mutex_);
  stopping_[crossRef] = invokeId;
}

bool UnsolicitedAnswers::StopAnswered(tapi::DWORD invokeId) {
  std::lock_guard guard(mutex_);
  // True means the answer belonged to a stop started here; that cross reference can then be
  // stopped again.
  return std::erase_if(stopping_,
                       [invokeId](const auto& stop) { return stop.second == invokeId; }) != 0;
}

bool UnsolicitedAnswers::SendCleanup(const unsigned char* data, std::size_t length,
                                     tapi::DWORD invokeId, tapi::DWORD dwSwitchID) {
  {
    std::lock_guard guard(mutex_);
    // The limit covers waiting units only, not the one already handed over. True means queued,
    // even if the send then fails.
    if (waiting_.size() >= kMaxWaitingUnits) return false;
    waiting_.push_back({std::vector<unsigned char>(data, data + length), invokeId});
  }
  SendNext(dwSwitchID);
  return true;
}

void UnsolicitedAnswers::Sent(std::uint32_t ulReqId, tapi::DWORD dwSwitchID) {
  {
    std::lock_guard guard(mutex_);
    // Zero stands for no unit under way, so it never matches; ids of other senders are ignored.
    if (inQueue_ == 0 || ulReqId != inQueue_) return;
    inQueue_ = 0;
  }
  SendNext(dwSwitchID);
}

void UnsolicitedAnswers::SendNext(tapi::DWORD dwSwitchID) {
  Waiting next;
  {
    std::lock_guard guard(mutex_);
    if (inQueue_ != 0 || waiting_.empty()) return;
    next = std::move(waiting_.front());
    waiting_.pop_front();
    inQueue_ = next.invokeId;
  }
  // Sent without the mutex: a failed send can run TimeOut, whose CloseLink calls Clear on this
  // object, and Clear takes the same mutex.
  if (SendOutCstaData(next.octets.data(), static_cast<std::int32_t>(next.octets.size()), dwSwitchID,
                      next.invokeId)) {
    return;
  }
  // Refused (the link is going): the stop may be tried again when the node repeats itself.
  std::lock_guard guard(mutex_);
  // Clear or another send may have changed inQueue_ in the meantime, so it is reset only if it
  // still holds this id.
  if (inQueue_ == next.invokeId) inQueue_ = 0;
  std::erase_if(stopping_, [&next](const auto& stop) { return stop.second == next.invokeId; });
}

void UnsolicitedAnswers::Clear() {
  std::lock_guard guard(mutex_);
  stopping_.clear();
  waiting_.clear();
  inQueue_ = 0;
}

void UnsolicitedAnswers::Reset() {
  // Clear locks the mutex itself, so it has to finish before the guard below.
  Clear();
  std::lock_guard guard(mutex_);
  traceWindows_ = {};
}

void UnsolicitedAnswers::Trace(UnmatchedAnswer kind, const std::string& line) {
  if (!DebugOutputOn()) return;
  const std::uint64_t now = platform::CurrentClock().SteadyMilliseconds();
  std::uint32_t leftOut = 0;
  {
    std::lock_guard guard(mutex_);
    TraceWindow& window = traceWindows_[static_cast<std::size_t>(kind)];
    // Each kind has its own window, which starts with a line and not at fixed times. Once
    // kTraceLines are written, further lines are only counted, and the first line after the window
    // ends brings out that count.
    if (!window.started || now - window.startMs >= kTraceWindowMs) {
      leftOut = window.leftOut;
      window = TraceWindow{now, 0, 0, true};
    }
    if (window.written >= kTraceLines) {
      ++window.leftOut;
      return;
    }
    ++window.written;
  }
  if (leftOut != 0) {
    TspOutputDebugString(FormatText(
        "\n\nXelt_3rd.TSP: %lu more lines on %s for no pending request were left out in the "
        "last 10 minutes\n\n",
        static_cast<tapi::DWORD>(leftOut), KindName(kind)));
  }
  TspOutputDebugString(line);
}

}  // namespace korvane::provider
