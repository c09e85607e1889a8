// Phase3Frame: the frame of a CSTA phase III unit on a TCP byte stream.
//
//   byte 0   0x26
//   byte 1   bit 7 set:   the frame carries a whole message
//            bit 7 clear: one segment of a message; bits 0..6 count the segments that
//                         still follow it (0 in the last one)
//   byte 2   length byte
//   3 ...    body (the BER bytes)
//
// Reading: a whole message has (byte 1 & 0x7F) * 256 + byte 2 body bytes, a segment
// byte 2. Writing: byte 2 = min(length, 255), byte 1 = 0x80 | ((length - byte 2) & 0xFF),
// which carries lengths up to 382 bytes; longer messages are refused. The writer never
// segments.
#pragma once

#include <cstdint>

#include "korvane/link/hresult.h"
#include "korvane/link_framing/phase_strategy.h"

namespace korvane::link {

namespace phase3 {

inline constexpr std::uint8_t kFrameStart = 0x26;
inline constexpr long kHeaderSize = 3;
inline constexpr std::uint8_t kWholeMessage = 0x80;
// Longest message the writing rule carries.
inline constexpr long kMaxWritableMessage = 255 + 127;
// Longest message the phase accepts at all.
inline constexpr long kMaxMessage = 31750;

// Writes the header of a whole-message frame of `length` body bytes. S_OK, or
// E_ASN1_MESSAGE_TOO_LONG for a length the writing rule cannot carry (or a negative one).
HRESULT WriteHeader(long length, std::uint8_t header[kHeaderSize]);

// What a header announces (reading rule). Inline: the receive path reads it for every frame.
struct HeaderInfo {
  int segments;     // segments from this frame on, 1 for a whole message
  long bodyLength;  // body bytes of this frame
};
inline HeaderInfo ReadHeader(const std::uint8_t header[kHeaderSize]) {
  if ((header[1] & kWholeMessage) != 0) {
    return {1, (header[1] & 0x7F) * 256L + header[2]};
  }
  return {(header[1] & 0x7F) + 1, header[2]};
}

}  // namespace phase3

// Frame-length rules of phase 3 for the TCP stream reader. A header whose byte 0 is not
// 0x26 starts no frame (frame size 0).
class CCstaStrategyPhase3 final : public ICstaPhaseStrategy {
 public:
  static const CCstaStrategyPhase3& Instance();

  long GetHeaderSize() const override { return phase3::kHeaderSize; }
  // Inline: the TCP worker reads it for every frame. Every frame starts with 0x26; after
  // anything else the stream cannot be followed.
  long GetFrameSize(const std::uint8_t* header, long /*available*/) const override {
    if (header[0] != phase3::kFrameStart) return 0;
    return phase3::ReadHeader(header).bodyLength + phase3::kHeaderSize;
  }
};

}  // namespace korvane::link
