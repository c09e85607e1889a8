// CPSTREQ, the payload of call-processing state frames (application 7).
//
// Payload elements, written in this order and read in any order:
//   F3 D3 <n> <Device: n octets>
//   F1 06 <ActFeat low> <ActFeat high> <CPState> <Cid>
//   E2 <RedirectionType> <n> <ForwardingDestination: n octets>
//   ED 04 <RedirectionReason> 00
#pragma once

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

struct CPSTREQ {
  struct StateGroup {
    std::uint16_t ActFeat = 0;
    std::uint8_t CPState = 0;
    std::uint8_t Cid = 0;
    bool operator==(const StateGroup&) const = default;
  };
  struct Forwarding {
    Octets ForwardingDestination;  // at most 255 octets
    std::uint8_t RedirectionType = 0;
    bool operator==(const Forwarding&) const = default;
  };

  Octets Device;  // at most 255 octets
  std::optional<StateGroup> state;
  std::optional<Forwarding> forwarding;
  std::optional<std::uint8_t> RedirectionReason;

  void Unpack(std::span<const std::uint8_t> payload);
  std::size_t Pack(OctetWriter& out) const;
  void Print(asn1::obgstream& os) const;

  bool operator==(const CPSTREQ&) const = default;
};

}  // namespace korvane::privdata
