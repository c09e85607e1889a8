/*
 * Measures and checks phase 2 frames, where byte 2 alone holds the body length, so a body has at
 * most 255 bytes. IsWellFormed wants the exact length, with no surplus.
 */
#include "korvane/link_framing/phase2_frame.h"

namespace korvane::link {

namespace phase2 {

bool IsWellFormed(const std::uint8_t* frame, long length) {
  return length >= kHeaderSize && frame[0] == kFrameStart && frame[2] + kHeaderSize == length;
}

}  // namespace phase2

const CCstaStrategyPhase2& CCstaStrategyPhase2::Instance() {
  static const CCstaStrategyPhase2 instance;
  return instance;
}

long CCstaStrategyPhase2::GetFrameSize(const std::uint8_t* header, long /*available*/) const {
  return header[2] + phase2::kHeaderSize;
}

}  // namespace korvane::link
