/*
 * Decides each record's fate, measuring the period from the last record or summary written.
 */
#include "event_log_limit.h"

namespace korvane::link {

CCstaEventLogLimit::Decision CCstaEventLogLimit::Admit(std::uint64_t nowMs) {
  bool periodOver = written_ > 0 && nowMs - lastWritten_ >= kPeriodMs;
  if (periodOver && leftOut_ == 0) written_ = 0;
  Decision decision;
  if (written_ < kBurst) {
    ++written_;
    lastWritten_ = nowMs;
    decision.writeRecord = true;
    return decision;
  }
  ++leftOut_;
  // The current record is already counted, so the summary includes it.
  if (periodOver) {
    decision.summaryOf = leftOut_;
    leftOut_ = 0;
    lastWritten_ = nowMs;
  }
  return decision;
}

}  // namespace korvane::link
