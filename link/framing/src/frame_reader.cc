/*
 * Cuts a byte stream into frames whose size a strategy reads from the header. Feed first collects
 * the header, then raises needed_ to the whole frame size and goes on collecting. It stops after
 * one frame, so the caller must offer the unused bytes again. A bad header sticks until Reset.
 */
#include "korvane/link_framing/frame_reader.h"

#include <algorithm>

namespace korvane::link {

CCstaFrameReader::CCstaFrameReader(const ICstaPhaseStrategy& strategy)
    : strategy_(strategy), needed_(static_cast<std::size_t>(strategy.GetHeaderSize())) {
  frame_.reserve(256);
}

void CCstaFrameReader::Reset() {
  frame_.clear();
  needed_ = static_cast<std::size_t>(strategy_.GetHeaderSize());
  headerDone_ = bad_ = complete_ = false;
}

CCstaFrameReader::Result CCstaFrameReader::Measure(const ICstaPhaseStrategy& strategy,
                                                   std::span<const std::uint8_t> bytes) {
  return MeasureFrames(strategy, bytes, 1, [](std::size_t, std::size_t) {});
}

CCstaFrameReader::Result CCstaFrameReader::Feed(const std::uint8_t* data, std::size_t size) {
  if (bad_) {
    return {Status::kBad, 0};
  }
  // The finished frame is cleared only now, so it stays readable between calls.
  if (complete_) {
    frame_.clear();
    needed_ = static_cast<std::size_t>(strategy_.GetHeaderSize());
    headerDone_ = complete_ = false;
  }
  std::size_t used = 0;
  for (;;) {
    // Takes no byte beyond the present goal; the next frame's bytes stay with the caller.
    std::size_t take = std::min(needed_ - frame_.size(), size - used);
    frame_.insert(frame_.end(), data + used, data + used + take);
    used += take;
    if (frame_.size() < needed_) {
      return {Status::kNeedMore, used};
    }
    if (headerDone_) {
      complete_ = true;
      return {Status::kFrame, used};
    }
    std::size_t frameSize =
        FrameSizeOf(strategy_, frame_.data(), frame_.size(), strategy_.GetHeaderSize());
    if (frameSize == 0) {
      bad_ = true;
      return {Status::kBad, used};
    }
    headerDone_ = true;
    needed_ = frameSize;
    if (frame_.size() == needed_) {
      complete_ = true;
      return {Status::kFrame, used};
    }
  }
}

}  // namespace korvane::link
