/*
 * Converts a MAINT payload between octets and fields. Reading recognises each group by its first
 * octet and loops until nothing matches; writing emits the header, then the optional groups that
 * are set. Both sides share the six-octet dated layout, with its three values at offset 3.
 */
#include "korvane/privdata/maint.h"

namespace korvane::privdata {
namespace {

std::array<std::uint8_t, 3> Three(std::span<const std::uint8_t> in, std::size_t at) {
  return {in[at], in[at + 1], in[at + 2]};
}

void PutDated(OctetWriter& out, std::uint8_t code, const std::array<std::uint8_t, 3>& v) {
  out.Put(code);
  out.Put(0x06);
  out.Put(0x00);
  out.Put(v);
}

}  // namespace

void MAINT::Unpack(std::span<const std::uint8_t> in) {
  std::size_t p = 0;
  while (p < in.size()) {
    const std::size_t passStart = p;
    auto left = [&] { return in.size() - p; };
    if (left() >= 4 && in[p] == 0x22) {
      MessageType = in[p + 2];
      CrossRef = in[p + 3];
      p += 4;
    }
    // Tested outside the header branch, so a type already held in the object counts too.
    // Everything left becomes LoopData, even octets that look like a dated group.
    if (MessageType == LoopBackMessage) {
      LoopData = Octets(in.begin() + static_cast<std::ptrdiff_t>(p), in.end());
      return;
    }
    if (left() >= 6 && in[p] == 0xB8) {
      Date = Three(in, p + 3);
      p += 6;
    }
    if (left() >= 6 && in[p] == 0xB9) {
      Time = Three(in, p + 3);
      p += 6;
    }
    if (left() >= 4 && in[p] == 0x23) {
      // Low octet first: 10 27 gives 0x2710, which is 10000.
      RepetitionTime = in[p + 2] | (in[p + 3] << 8);
      p += 4;
    }
    // A pass that matched no group would repeat for ever.
    if (p == passStart) return;
  }
}

std::size_t MAINT::Pack(OctetWriter& out) const {
  const std::size_t start = out.Position();
  out.Put(0x22);
  out.Put(0x04);
  out.Put(static_cast<std::uint8_t>(MessageType));
  out.Put(static_cast<std::uint8_t>(CrossRef));
  if (Date) PutDated(out, 0xB8, *Date);
  if (Time) PutDated(out, 0xB9, *Time);
  if (RepetitionTime) {
    out.Put(0x23);
    out.Put(0x04);
    out.Put(static_cast<std::uint8_t>(*RepetitionTime));
    out.Put(static_cast<std::uint8_t>(*RepetitionTime >> 8));
  }
  if (LoopData) out.Put(*LoopData);
  return out.Position() - start;
}

}  // namespace korvane::privdata
