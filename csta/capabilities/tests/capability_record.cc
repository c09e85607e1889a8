/*
 * Builds a complete capability record as BER octets, from the innermost elements outwards. Content
 * is joined first and then wrapped with a tag and a length measured from it, so the wrapped
 * lengths follow any change inside, while hex literals carry lengths kept by hand. The functions
 * share no state and return new octets.
 */
#include "korvane/csta_capabilities_testing/capability_record.h"

#include "korvane/codec_testing/hex.h"

namespace korvane::testing {

Octets Cat(std::initializer_list<Octets> parts) {
  Octets out;
  for (const Octets& p : parts) {
    for (std::uint8_t octet : p) out.push_back(octet);
  }
  return out;
}

Octets Tlv(std::uint8_t tag, const Octets& content) {
  const std::size_t n = content.size();
  Octets out;
  out.reserve(n + 4);
  out.push_back(tag);
  // The length is 82 and two octets from 256, 81 and one octet from 128, and a single octet below
  // that. The 145 integers of the full record take 435 octets, written 82 01 B3. Content must stay
  // below 65536 octets.
  if (n >= 256) {
    out.push_back(0x82);
    out.push_back(static_cast<std::uint8_t>(n >> 8));
  } else if (n >= 128) {
    out.push_back(0x81);
  }
  out.push_back(static_cast<std::uint8_t>(n));
  for (std::uint8_t octet : content) out.push_back(octet);
  return out;
}

// n is the end of the range, not a count: BitMembers(3, 1) writes members 81 and 82. Numbers must
// stay below 31 to fit a one-octet tag.
Octets BitMembers(int n, int first) {
  Octets out;
  for (int i = first; i < n; ++i) {
    out = Cat({out, Tlv(static_cast<std::uint8_t>(0x80 + i),
                        Octets{0x00, static_cast<std::uint8_t>(i), 0xA5, 0x80})});
  }
  return out;
}

Octets ListMembers(std::initializer_list<int> counts) {
  Octets out;
  int i = 0;
  for (int n : counts) {
    out = Cat({out, Tlv(static_cast<std::uint8_t>(0xA0 + i++), BitMembers(n))});
  }
  return out;
}

Octets CapExchangeContent() {
  return Cat({BitMembers(2), Hex("05 00"), Tlv(0x82, Hex("02 00 3C")), Tlv(0x83, Hex("02 F0"))});
}

Octets Integers(int n, int base) {
  Octets out;
  for (int i = 0; i < n; ++i) {
    // The mask keeps each value to one non-negative octet; after 127 the values start again at 0.
    out = Cat({out, Tlv(0x02, Octets{static_cast<std::uint8_t>((base + i) & 0x7F)})});
  }
  return out;
}

Octets ServEvtsContent() {
  const Octets statusReporting =
      Cat({Tlv(0xA0, BitMembers(3)), Tlv(0xA1, BitMembers(4)), Tlv(0xA2, BitMembers(8))});
  // Members [1] to [22]: the number of members of each list.
  const int counts[] = {0,  8,  3,  4, 25, 18, 5,  5, 2, 2, 9, 23,
                        11, 19, 14, 3, 13, 7,  12, 7, 5, 5, 1};
  Octets out = Tlv(0xA0, CapExchangeContent());
  // Starts at 1 because member [0] is written above; counts[0] is a filler that keeps index and
  // tag number equal.
  for (int i = 1; i <= 22; ++i) {
    out = Cat({out, Tlv(static_cast<std::uint8_t>(0xA0 + i), BitMembers(counts[i]))});
  }
  return Cat({out, Tlv(0xB7, statusReporting)});
}

Octets MediaServiceCaps() {
  return Cat({Tlv(0x30, Hex("0A 01 01 01 01 00")),
              Tlv(0x30, Hex("0A 01 00 02 01 03 04 02 61 62 03 03 06 FF C0 01 01 FF"))});
}

Octets FullCapabilityRecord() {
  // Order matters here: neighbouring elements with the same tag, such as the 03 ones, differ only
  // by position.
  Octets content = Cat({
      Tlv(0x16, Hex("53 57 31")),              // "SW1"
      Tlv(0x16, Hex("4B 6F 72 76 61 6E 65")),  // "Korvane"
      Hex("03 02 06 C0"),
      Hex("03 05 01 FF 00 AA FE"),
      Hex("03 03 01 12 34"),
      Hex("03 02 06 40"),
      Hex("03 02 02 FC"),
      Hex("0A 01 01"),
      Hex("80 02 02 FC 81 02 03 F8 82 01 02 83 01 04 84 02 07 80"),
      Hex("A5 06 02 01 40 02 01 7F A6 03 02 01 0A 87 01 05 88 04 32 30 32 36"),
      Hex("89 02 05 E0 8A 02 05 A0 8B 01 02 8C 02 04 F0 8D 02 04 30 8E 02 03 F8"),
      Tlv(0xAF, Cat({Tlv(0xA0, Hex("80 02 07 80")), Tlv(0xA3, Hex("85 02 06 40"))})),
      Hex("90 02 03 F8 91 01 FF 92 01 02 9C 02 06 C0 93 02 06 80 94 02 04 F0 95 02 05 E0"),
      Hex("0A 01 00"),
      Tlv(0x30, Integers(12, 10)),
      Tlv(0xB6, ServEvtsContent()),
      Hex("B7 06 02 01 01 02 01 02 98 01 1E 99 01 0A"),
      Tlv(0xBA, Integers(145, 0)),
      Tlv(0xBB, MediaServiceCaps()),
      Hex("7E 00"),
  });
  return Tlv(0x30, content);
}

}  // namespace korvane::testing
