// The frame of a CSTA phase II link (bytes from 0):
//
//   0   0x20
//   1   message class: 0 login (to the PBX), 1 login response (from the PBX),
//       2 logoff and the V.24 start frame (to the PBX), 3 data (both ways)
//   2   body length, 0..255
//   3.. body
#pragma once

#include <cstdint>

#include "korvane/link_framing/phase_strategy.h"

namespace korvane::link {

namespace phase2 {
inline constexpr std::uint8_t kFrameStart = 0x20;
inline constexpr long kHeaderSize = 3;
inline constexpr long kMaxBody = 255;
inline constexpr std::uint8_t kClassLogin = 0;
inline constexpr std::uint8_t kClassLoginResponse = 1;
inline constexpr std::uint8_t kClassLogoff = 2;
inline constexpr std::uint8_t kClassData = 3;
// The frame that opens a phase-2 link on a V.24 line.
inline constexpr std::uint8_t kStartFrame[kHeaderSize] = {kFrameStart, kClassLogoff, 0x00};

// Whether the frame is well formed: at least a header, byte 0 = 0x20, byte 2 = body size.
bool IsWellFormed(const std::uint8_t* frame, long length);
}  // namespace phase2

class CCstaStrategyPhase2 final : public ICstaPhaseStrategy {
 public:
  static const CCstaStrategyPhase2& Instance();
  long GetHeaderSize() const override { return phase2::kHeaderSize; }
  long GetFrameSize(const std::uint8_t* header, long available) const override;
};

}  // namespace korvane::link
