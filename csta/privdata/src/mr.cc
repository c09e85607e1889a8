/*
 * Reads and writes a six-octet header followed by a list of elements. The table MrElementKinds
 * turns an element's code into a kind, and the kind fixes its layout. MR_Element::Unpack does no
 * bounds checks, so MR::Unpack must call Fits first.
 */
#include "korvane/privdata/mr.h"

namespace korvane::privdata {
namespace {

// Octets that each kind reads, from the code octet on.
std::size_t OctetsRead(std::span<const std::uint8_t> in) {
  switch (MrElementKinds[in[0]]) {
    case 1:
      return 3;
    case 2:
      // With only two octets there is no count to read; the answer 3 then makes Fits refuse the
      // element.
      return in.size() >= 3 ? 3u + in[2] : 3;
    case 3:
    case 4:
    case 5:
      return 7;
    default:
      return 2;
  }
}

}  // namespace

bool MR_Element::Fits(std::span<const std::uint8_t> in) {
  return in.size() >= 2 && in[1] <= in.size() && OctetsRead(in) <= in.size();
}

std::size_t MR_Element::Unpack(std::span<const std::uint8_t> in) {
  code = in[0];
  kind = MrElementKinds[code];
  switch (kind) {
    case 1:
      value = in[2];
      break;
    case 2:
      octets.assign(in.begin() + 3, in.begin() + 3 + in[2]);
      break;
    case 3:
      time = {in[4], in[5], in[6]};
      break;
    case 4:
      value = static_cast<std::uint32_t>(in[3]) | static_cast<std::uint32_t>(in[4]) << 8 |
              static_cast<std::uint32_t>(in[5]) << 16 | static_cast<std::uint32_t>(in[6]) << 24;
      break;
    case 5:
      date = {in[4], in[5], in[6]};
      break;
    default:
      break;
  }
  // The step is the element's own length octet, which may differ from the octets read above and
  // may be 0.
  return in[1];
}

std::size_t MR_Element::Pack(OctetWriter& out) const {
  const std::size_t start = out.Position();
  // The kind is looked up from code again, so a caller who builds an element needs to set only
  // code and the value.
  const std::uint8_t k = MrElementKinds[code];
  if (k == 0) return 0;
  out.Put(code);
  switch (k) {
    case 1:
      out.Put(0x04);
      out.Put(static_cast<std::uint8_t>(value));
      out.Put(0x00);
      break;
    case 2:
      // The length counts code, length, count and closing zero besides the value: 3 octets give 7
      // and 3. The limits agree, as 251 + 4 = 255.
      out.PutCount(octets.size() + 4, 255);
      out.PutCount(octets.size(), 251);
      out.Put(octets);
      out.Put(0x00);
      break;
    case 3:
    case 5:
      out.Put(0x08);
      out.Put(0x00);
      out.Put(0x00);
      out.Put(k == 3 ? time : date);
      out.Put(0x00);
      break;
    case 4:
      out.Put(0x08);
      out.Put(0x00);
      for (int shift = 0; shift < 32; shift += 8)
        out.Put(static_cast<std::uint8_t>(value >> shift));
      out.Put(0x00);
      break;
  }
  return out.Position() - start;
}

void MR::Unpack(std::span<const std::uint8_t> in) {
  std::size_t p = 0;
  while (p < in.size()) {
    const std::size_t passStart = p;
    if (in.size() - p >= 6 && in[p] == 0x21) {
      MessageType = in[p + 4];
      p += 6;
    }
    if (in.size() - p >= 2) {
      auto rest = in.subspan(p);
      // Checked before Append, so an element that does not fit leaves no entry in the list.
      if (!MR_Element::Fits(rest)) return;
      const std::size_t length = Elements.Append()->Unpack(rest);
      if (length == 0) return;  // kept, but nothing to step over
      p += length;
    }
    if (p == passStart) return;
  }
}

std::size_t MR::Pack(OctetWriter& out) const {
  const std::size_t start = out.Position();
  const std::uint8_t header[] = {0x21, 0x06, 0x00, 0x00, static_cast<std::uint8_t>(MessageType),
                                 0x00};
  out.Put(header);
  for (const MR_Element& element : Elements) element.Pack(out);
  return out.Position() - start;
}

}  // namespace korvane::privdata
