// One event report written once for every client monitor it goes to: the clients' units
// differ only in their two-octet cross reference, which is patched into the one encoding.
// From the node's own octets the place is known; from a decoded report it is where the
// cross reference's element (tag, length, a marker value) stands when the encoding holds
// it once, else found by encoding again with another value and comparing, which knows
// nothing of the encoding's layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "korvane/codec/entry_points.h"

namespace korvane::asn1 {
class AsnOcts;
}  // namespace korvane::asn1

namespace korvane::dispatcher {

class CEventUnit;

class CFanOutUnit {
 public:
  // The node's unit under a two-octet cross reference; false when it is too long.
  bool Prepare(const CEventUnit& unit);
  // Encodes `message` whose cross reference is `crossRef` (a member of it, left changed);
  // false when the cross reference cannot be found in the encoding: each client's unit is
  // then encoded on its own.
  bool Prepare(const CSTA3V6::CSTAMsg& message, asn1::AsnOcts& crossRef);
  // The encoding under this cross reference; empty unless it has two octets.
  std::span<const std::uint8_t> For(const std::vector<std::uint8_t>& crossRef);

 private:
  bool PrepareByProbe(const CSTA3V6::CSTAMsg& message, asn1::AsnOcts& crossRef);

  std::array<std::uint8_t, codec::kEncodeBlockSize> buffer_;  // only what is written is read
  std::size_t length_ = 0;
  std::size_t offset_ = 0;
};

}  // namespace korvane::dispatcher
