// The client side of Phase3Frame: the 3-byte header in front of each CSTA unit
// between the dispatcher and its clients, and between a PBX node and the link server.
//
//   byte 0   0x26 when written; not examined when read
//   byte 1   bit 7 set:   the frame carries a whole message
//            bit 7 clear: one segment of a message; bits 0..6 count the segments that
//                         still follow it (0 in the last one)
//   byte 2   length byte
//   3 ...    body (the BER bytes)
//
// Writing: byte 1 = 0x80 | (length / 256), byte 2 = length % 256, so that the link
// server's reading rule ((byte 1 & 0x7F) * 256 + byte 2) gets the length back. The writer
// never segments.
//
// Reading is additive: a whole message has (byte 1 & 0x7F) + byte 2 body bytes, a segment
// byte 2. That agrees with the link server's writing rule (byte 2 = min(length, 255),
// byte 1 = 0x80 | the rest) for every length it writes (up to 382). So a frame holds at
// most 3 + 127 + 255 bytes, and a message at most 128 segments of 255 bytes.
//
// Pure functions; safe everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korvane/link_framing/phase_strategy.h"

namespace korvane::link::client_frame {

inline constexpr std::uint8_t kFrameStart = 0x26;
inline constexpr std::size_t kHeaderSize = 3;
inline constexpr std::uint8_t kWholeMessage = 0x80;
// Longest body the writing rule carries (byte 1 keeps its top bit for "whole").
inline constexpr std::size_t kMaxWritable = 0x7F * 256 + 0xFF;
// Longest frame the reading rule describes.
inline constexpr std::size_t kMaxFrame = kHeaderSize + 0x7F + 0xFF;
// Longest message the segments of one message add up to.
inline constexpr std::size_t kMaxMessage = 128 * 0xFF;

// Writes the header of a whole-message frame of `length` body bytes; false, and nothing
// written, for a length above kMaxWritable.
bool WriteHeader(std::size_t length, std::uint8_t header[kHeaderSize]);

// What a header announces (reading rule).
struct HeaderInfo {
  std::size_t segments;    // frames of the message from this one on; 1 for a whole message
  bool segmented;          // bit 7 of byte 1 clear
  std::size_t bodyLength;  // body bytes of this frame
};
HeaderInfo ReadHeader(const std::uint8_t header[kHeaderSize]);

// The reading rule for a stream reader (CCstaFrameReader).
class ClientFrameStrategy final : public ICstaPhaseStrategy {
 public:
  static const ClientFrameStrategy& Instance();

  long GetHeaderSize() const override { return kHeaderSize; }
  long GetFrameSize(const std::uint8_t* header, long available) const override;
};

}  // namespace korvane::link::client_frame
