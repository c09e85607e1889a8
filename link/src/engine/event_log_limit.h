// CCstaEventLogLimit: how many event-log records of one kind a link writes, so that a
// peer cannot flood the log. The first kBurst records are written; after them, the
// records are counted instead, and at most once every kPeriodMs a summary of those left
// out is written. A period in which nothing was left out starts a new burst.
//
// Not thread-safe: its owner serialises the calls. Times are milliseconds of a
// monotonic clock (the platform clock's).
#pragma once

#include <cstdint>

namespace korvane::link {

class CCstaEventLogLimit {
 public:
  static constexpr std::uint32_t kBurst = 10;
  static constexpr std::uint64_t kPeriodMs = 60000;

  struct Decision {
    bool writeRecord = false;
    std::uint32_t summaryOf = 0;  // > 0: write a summary of this many records left out
  };

  // One more record of the kind, at `nowMs`.
  Decision Admit(std::uint64_t nowMs);

 private:
  std::uint32_t written_ = 0;  // in the current burst
  std::uint32_t leftOut_ = 0;  // since the last summary
  std::uint64_t lastWritten_ = 0;
};

}  // namespace korvane::link
