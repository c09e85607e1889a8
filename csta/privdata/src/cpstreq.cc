/*
 * Converts the CPSTREQ payload between octets and object fields. Unpack recognizes elements by
 * their first octet and loops until the input ends, a counted element does not fit or nothing
 * matches; fields it does not meet keep their values. Pack writes Device first and then whichever
 * optional groups are set.
 */
#include "korvane/privdata/cpstreq.h"

namespace korvane::privdata {
namespace {

// The octets of an element [code][x][n][n octets] at p, when it fits.
bool CountedFits(std::span<const std::uint8_t> in, std::size_t p) {
  // Needs p <= in.size(), or the subtraction wraps. The first test makes in[p + 2] readable for
  // the second.
  return in.size() - p >= 3 && in.size() - p >= 3u + in[p + 2];
}

Octets Counted(std::span<const std::uint8_t> in, std::size_t p) {
  auto first = in.begin() + static_cast<std::ptrdiff_t>(p + 3);
  return Octets(first, first + in[p + 2]);
}

}  // namespace

void CPSTREQ::Unpack(std::span<const std::uint8_t> in) {
  std::size_t p = 0;
  // Octets from Pack come as F3, F1, E2, ED and take two passes: F3 and F1, then E2 and ED.
  while (p < in.size()) {
    const std::size_t passStart = p;
    if (in.size() - p >= 3) {
      if (in[p] == 0xF3) {
        if (!CountedFits(in, p)) return;
        Device = Counted(in, p);
        p += 3u + in[p + 2];
      }
      // p may have just moved to the end of the input, so it is checked again before in[p].
      if (p < in.size() && in[p] == 0xE2) {
        if (!CountedFits(in, p)) return;
        forwarding = Forwarding{Counted(in, p), in[p + 1]};
        p += 3u + in[p + 2];
      }
    }
    if (in.size() - p >= 6 && in[p] == 0xF1) {
      // The low octet comes first: 06 00 gives ActFeat 0x0006.
      state = StateGroup{static_cast<std::uint16_t>(in[p + 2] | (in[p + 3] << 8)), in[p + 4],
                         in[p + 5]};
      p += 6;
    }
    if (in.size() - p >= 4 && in[p] == 0xED) {
      RedirectionReason = in[p + 2];
      p += 4;
    }
    if (p == passStart) return;
  }
}

std::size_t CPSTREQ::Pack(OctetWriter& out) const {
  const std::size_t start = out.Position();
  out.Put(0xF3);
  out.Put(0xD3);
  out.PutCount(Device.size());
  out.Put(Device);
  if (state) {
    out.Put(0xF1);
    out.Put(0x06);
    out.Put(static_cast<std::uint8_t>(state->ActFeat));
    out.Put(static_cast<std::uint8_t>(state->ActFeat >> 8));
    out.Put(state->CPState);
    out.Put(state->Cid);
  }
  if (forwarding) {
    out.Put(0xE2);
    out.Put(forwarding->RedirectionType);
    out.PutCount(forwarding->ForwardingDestination.size());
    out.Put(forwarding->ForwardingDestination);
  }
  if (RedirectionReason) {
    out.Put(0xED);
    out.Put(0x04);
    out.Put(*RedirectionReason);
    out.Put(0x00);
  }
  return out.Position() - start;
}

}  // namespace korvane::privdata
