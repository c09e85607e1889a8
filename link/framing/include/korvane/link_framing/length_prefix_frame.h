// The frames of the CSTA phase III links with plain length prefixes (bytes from 0):
//
//   phase 3H:  0-1 body length, 16-bit big-endian; 2.. body
//   phase 3X:  ACSE units (first body byte 0x60..0x64) in the short form:
//                0-1 body length, 16-bit big-endian; 2.. body
//              every other unit (ROSE, and the empty message) in the long form:
//                0-1 0x00 0x00; 2-3 total frame length, 16-bit big-endian; 4.. body
//
// A receiver tells the 3X forms apart by bytes 0 and 1: both zero is the long form.
// Pure functions; the strategies are stateless and shared by the process.
#pragma once

#include <cstdint>

#include "korvane/link/hresult.h"
#include "korvane/link_framing/phase_strategy.h"

namespace korvane::link {

namespace phase3h {
inline constexpr long kHeaderSize = 2;
// Writes the header for `length` body bytes.
void WriteHeader(long length, std::uint8_t header[kHeaderSize]);
// The body offset of a well-formed frame, or -1.
long CheckFrame(const std::uint8_t* frame, long length);
}  // namespace phase3h

namespace phase3x {
inline constexpr long kShortHeaderSize = 2;
inline constexpr long kLongHeaderSize = 4;
// Longest message the phase accepts for sending.
inline constexpr long kMaxMessage = 65500;
// Whether a message with this first byte goes in the short form.
inline bool IsAcseTag(std::uint8_t first) { return first >= 0x60 && first <= 0x64; }
// Writes the header for the message (first byte chosen by its form) and returns its size.
long WriteHeader(const std::uint8_t* body, long length, std::uint8_t header[kLongHeaderSize]);
// The body offset of a well-formed frame, or -1.
long CheckFrame(const std::uint8_t* frame, long length);
}  // namespace phase3x

class CCstaStrategyPhase3H final : public ICstaPhaseStrategy {
 public:
  static const CCstaStrategyPhase3H& Instance();
  long GetHeaderSize() const override { return phase3h::kHeaderSize; }
  long GetFrameSize(const std::uint8_t* header, long available) const override;
};

class CCstaStrategyPhase3X final : public ICstaPhaseStrategy {
 public:
  static const CCstaStrategyPhase3X& Instance();
  long GetHeaderSize() const override { return phase3x::kLongHeaderSize; }
  long GetFrameSize(const std::uint8_t* header, long available) const override;
};

}  // namespace korvane::link
