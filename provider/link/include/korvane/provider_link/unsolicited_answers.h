// What a switch's connector keeps of the answers its node sends for requests the provider
// has no record of: the cross references it is stopping, the lane its clean-up units leave
// by, and the bound on the trace lines such answers write.
//
// A node that answers invokes nobody sent (or sends one answer many times) must neither
// hold the link with clean-up nor fill the trace: a cross reference is stopped once while
// that stop is pending, at most one clean-up unit is in the link object's queue at a time
// (the provider's own requests queue behind no more than that one), and each kind of
// unmatched answer writes at most kTraceLines lines in kTraceWindowMs, then one line saying
// how many were left out.
//
// Thread rules: every member may run on any thread (a leaf lock of its own); nothing is
// sent while it is held.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The kinds of answer the node may send for no pending request.
enum class UnmatchedAnswer { kResult, kError, kReject };

class UnsolicitedAnswers {
 public:
  static constexpr std::uint32_t kTraceLines = 10;
  static constexpr std::uint64_t kTraceWindowMs = 600000;
  static constexpr std::size_t kMaxWaitingUnits = 100;

  // Whether a stop of the cross reference is waiting or unanswered.
  bool StopPending(const std::string& crossRef) const;
  // Notes the stop of the cross reference that travels under invokeId.
  void StopStarted(const std::string& crossRef, tapi::DWORD invokeId);
  // The node answered invokeId: true when it was a clean-up stop, which may now be repeated.
  bool StopAnswered(tapi::DWORD invokeId);

  // Hands an encoded clean-up unit to the switch's link object at once when no other
  // clean-up unit is in its queue, else keeps it for later. False (and nothing kept) when
  // kMaxWaitingUnits already wait.
  bool SendCleanup(const unsigned char* data, std::size_t length, tapi::DWORD invokeId,
                   tapi::DWORD dwSwitchID);
  // The link object reported ulReqId sent: the next clean-up unit may follow.
  void Sent(std::uint32_t ulReqId, tapi::DWORD dwSwitchID);

  // The link is gone: nothing is pending or waiting any more.
  void Clear();
  // As at load: cleared, and every trace bound fresh.
  void Reset();

  // Writes `line` as a debug text while its kind is within its bound; the first line of a
  // window after lines were left out is preceded by one saying how many.
  void Trace(UnmatchedAnswer kind, const std::string& line);

 private:
  struct Waiting {
    std::vector<unsigned char> octets;
    tapi::DWORD invokeId = 0;
  };
  struct TraceWindow {
    std::uint64_t startMs = 0;
    std::uint32_t written = 0;
    std::uint32_t leftOut = 0;
    bool started = false;
  };
  // Sends the first waiting unit if the lane is free; called without the lock.
  void SendNext(tapi::DWORD dwSwitchID);

  mutable std::mutex mutex_;
  std::map<std::string, tapi::DWORD> stopping_;  // cross reference -> invoke id of its stop
  std::deque<Waiting> waiting_;
  tapi::DWORD inQueue_ = 0;  // invoke id of the clean-up unit in the link object's queue
  std::array<TraceWindow, 3> traceWindows_{};
};

}  // namespace korvane::provider
