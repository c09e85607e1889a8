// MAINT, the payload of maintenance frames (application 6): heartbeat and loop-back.
//
// Payload layout (little-endian numbers), elements in this order:
//   22 04 <MessageType> <CrossRef>       header
//   B8 06 00 <day> <month> <year>        Date (optional)
//   B9 06 00 <hour> <minute> <second>    Time (optional)
//   23 04 <low> <high>                   RepetitionTime (optional)
//   <octets>                             LoopData (optional; all that is left)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "korvane/privdata/element_types.h"
#include "korvane/privdata/octet_writer.h"

namespace korvane::asn1 {
class obgstream;
}

namespace korvane::privdata {

struct MAINT {
  enum : std::uint32_t {
    LoopBackMessage = 1,
    HeartbeatMessage = 2,
    SwitchHeartbeatOn = 3,
    SwitchHeartbeatOff = 4
  };
  std::uint32_t MessageType = HeartbeatMessage;
  std::int32_t CrossRef = 0;
  std::optional<std::array<std::uint8_t, 3>> Date;  // day, month, year within the century
  std::optional<std::array<std::uint8_t, 3>> Time;  // hour, minute, second
  std::optional<std::int32_t> RepetitionTime;       // 16 bits on the wire
  std::optional<Octets> LoopData;

  // Reads the payload; what cannot be read ends reading, what was read stays.
  void Unpack(std::span<const std::uint8_t> payload);
  std::size_t Pack(OctetWriter& out) const;
  void Print(asn1::obgstream& os) const;

  bool operator==(const MAINT&) const = default;
};

}  // namespace korvane::privdata
