/*
 * Converts AMHOST messages between their octets and AMHOST objects. A packed message is a header
 * of 8 octets beginning with 0x1E, followed by elements whose layout is picked by looking up their
 * code octet in AmhostElementKinds. AMHOST::Unpack checks each element with Fits before the
 * element's own Unpack reads it, because that method does no bounds checks, and then steps on by
 * the extent it returns. Reading stops without an error at the first element that does not fit,
 * and what was read before stays in the object.
 */
#include "korvane/privdata/amhost.h"

namespace korvane::privdata {
namespace {

using Span = std::span<const std::uint8_t>;

// Octets that each kind reads, from the code octet on.
std::size_t OctetsRead(Span in, std::uint8_t kind) {
  switch (kind) {
    case 1:
      return 3;
    case 2:
      return in.size() >= 3 ? 3u + in[2] : 3;
    case 3:
      return 4;
    case 4:
      return 2u + in[1];
    case 5:
    case 6:
      return 6;
    case 7:
      return in[1];
    case 9:
      return 3;
    default:
      return 2;
  }
}

// The length octet counts the whole element, except in kind 4, where it counts only the octets
// after it: a length of 5 means an extent of 5, or of 7 for kind 4.
std::size_t Extent(Span in, std::uint8_t kind) { return kind == 4 ? in[1] + 2u : in[1]; }

Octets Slice(Span in, std::size_t from, std::size_t n) {
  return Octets(in.begin() + static_cast<std::ptrdiff_t>(from),
                in.begin() + static_cast<std::ptrdiff_t>(from + n));
}

}  // namespace

bool AMHOST_Element::Fits(Span in) {
  if (in.size() < 2) return false;
  const std::uint8_t kind = AmhostElementKinds[in[0]];
  // Unpack takes in[1] - 4u octets for device, which would wrap to a huge count for a length below
  // 4.
  if (kind == 7 && in[1] < 4) return false;
  return OctetsRead(in, kind) <= in.size() && Extent(in, kind) <= in.size();
}

std::size_t AMHOST_Element::Unpack(Span in) {
  code = in[0];
  kind = AmhostElementKinds[code];
  switch (kind) {
    case 1:
      value = in[2];
      break;
    case 2:
      octets = Slice(in, 3, in[2]);
      break;
    case 3:
      value = in[2] + 256u * in[3];
      break;
    case 4:
      octets = Slice(in, 2, in[1]);
      break;
    case 5:
      time = {in[3], in[4], in[5]};
      break;
    case 6:
      Bitfield.bits = static_cast<std::uint16_t>(in[2] | in[3] << 8);
      Mask.bits = static_cast<std::uint16_t>(in[4] | in[5] << 8);
      break;
    case 7:
      button = Slice(in, 2, 1);
      mode = Slice(in, 3, 1);
      device = Slice(in, 4, in[1] - 4u);
      break;
    case 9:
      dssStatus = in[2] != 0;
      break;
    default:
      break;
  }
  return Extent(in, static_cast<std::uint8_t>(kind));
}

std::size_t AMHOST_Element::Pack(OctetWriter& out) const {
  const std::uint8_t k = code <= 0xFF ? AmhostElementKinds[code] : 0;
  // Codes beyond one octet and those of kind 0 or 8 return here, before the code octet goes out.
  if (k == 0 || k == 8) return 0;
  const std::size_t start = out.Position();
  out.Put(static_cast<std::uint8_t>(code));
  switch (k) {
    case 1:
      out.Put(0x04);
      out.Put(static_cast<std::uint8_t>(value));
      out.Put(0x00);
      break;
    case 2:
      // Both counts describe the same octets: 3 octets give a length of 7 (code, length, count, 3
      // octets, closing 00) and a count of 3. 251 is the largest count whose length, 255, still
      // fits in one octet.
      out.PutCount(octets.size() + 4, 255);
      out.PutCount(octets.size(), 251);
      out.Put(octets);
      out.Put(0x00);
      break;
    case 3:
      out.Put(0x04);
      out.Put(static_cast<std::uint8_t>(value));
      out.Put(static_cast<std::uint8_t>(value >> 8));
      break;
    case 4:
      out.PutCount(octets.size());
      out.Put(octets);
      break;
    case 5:
      out.Put(0x06);
      out.Put(0x00);
      out.Put(time);
      break;
    case 6:
      out.Put(0x06);
      out.Put(static_cast<std::uint8_t>(Bitfield.bits));
      out.Put(static_cast<std::uint8_t>(Bitfield.bits >> 8));
      out.Put(static_cast<std::uint8_t>(Mask.bits));
      out.Put(static_cast<std::uint8_t>(Mask.bits >> 8));
      break;
    case 7:
      out.PutCount(device.size() + 4, 255);
      out.Put(button.empty() ? 0x00 : button[0]);
      out.Put(mode.empty() ? 0x00 : mode[0]);
      out.Put(device);
      break;
    case 9:
      out.Put(0x03);
      out.Put(dssStatus ? 0x01 : 0x00);
      break;
  }
  return out.Position() - start;
}

void AMHOST::Unpack(Span in) {
  std::size_t p = 0;
  while (p < in.size()) {
    const std::size_t passStart = p;
    // The header is optional and may come again later, when its values replace the earlier ones.
    if (in.size() - p >= 8 && in[p] == 0x1E) {
      NounNr = in[p + 2];
      VerbNr = in[p + 3];
      MessageType = in[p + 6];
      p += 8;
    }
    if (in.size() - p >= 2) {
      auto rest = in.subspan(p);
      if (!AMHOST_Element::Fits(rest)) return;
      const std::size_t extent = Elements.Append()->Unpack(rest);
      if (extent == 0) return;  // kept, but nothing to step over
      p += extent;
    }
    // A single leftover octet matches neither branch above; without this test the loop would never
    // end.
    if (p == passStart) return;
  }
}

std::size_t AMHOST::Pack(OctetWriter& out) const {
  const std::size_t start = out.Position();
  const std::uint8_t header[] = {
      0x1E, 0x08, static_cast<std::uint8_t>(NounNr),      static_cast<std::uint8_t>(VerbNr),
      0x00, 0x00, static_cast<std::uint8_t>(MessageType), 0x00};
  out.Put(header);
  for (const AMHOST_Element& element : Elements) element.Pack(out);
  return out.Position() - start;
}

}  // namespace korvane::privdata
