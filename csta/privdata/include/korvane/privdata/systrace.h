// SysTRACE, the payload of tracer and queue control frames (application 240).
//
// The frame is read as 4-octet groups 1A 04 F0 <action>, the header included;
// the last group wins. Written back, the payload is empty when the action is the
// frame's own action, else one group 1A 04 F0 <action>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "korvane/privdata/octet_writer.h"

namespace korvane::asn1 {
class obgstream;
}

namespace korvane::privdata {

struct SysTRACE {
  enum : std::uint32_t { TracerStart = 162, TracerStop = 163, QueueStatus = 164, ResetQueue = 165 };
  static constexpr std::uint8_t kStart = 0x1A;
  static constexpr std::uint8_t kHeaderLength = 0x04;
  static constexpr std::uint8_t kApplication = 0xF0;

  std::uint32_t action = 0;

  // Reads the whole frame, header included.
  void Unpack(std::span<const std::uint8_t> frame);
  std::size_t Pack(OctetWriter& out, std::uint32_t frameAction) const;
  void Print(asn1::obgstream& os) const;

  bool operator==(const SysTRACE&) const = default;
};

}  // namespace korvane::privdata
