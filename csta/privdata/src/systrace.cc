/*
 * Handles four-octet groups that each carry an action; when several follow one another, the last
 * one read wins.
 */
#include "korvane/privdata/systrace.h"

namespace korvane::privdata {

void SysTRACE::Unpack(std::span<const std::uint8_t> frame) {
  for (std::size_t p = 0; frame.size() - p >= 4 && frame[p] == kStart; p += 4) {
    action = frame[p + 3];
  }
}

std::size_t SysTRACE::Pack(OctetWriter& out, std::uint32_t frameAction) const {
  // Only the low octets are compared, and an action equal to the frame's own adds no group.
  if ((action & 0xFFu) == (frameAction & 0xFFu)) return 0;
  const std::uint8_t group[] = {kStart, kHeaderLength, kApplication,
                                static_cast<std::uint8_t>(action)};
  out.Put(group);
  return sizeof group;
}

}  // namespace korvane::privdata
