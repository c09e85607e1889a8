/*
 * Turns hex text into octets and back, and prints a value as text, so tests can compare readable
 * strings. Hex pairs digits across blanks and throws on a foreign character or an odd digit count.
 * ToHex writes upper case with single blanks, so its output can be fed to Hex again.
 */
#include "codec_harness.h"

#include <cstdio>
#include <stdexcept>

namespace korvane::csta::test {

Octets Hex(const std::string& text) {
  Octets out;
  int high = -1;
  for (char c : text) {
    if (c == ' ') continue;
    int nibble = (c >= '0' && c <= '9')   ? c - '0'
                 : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                 : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                          : -1;
    if (nibble < 0) throw std::invalid_argument("bad hex text: " + text);
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd hex text: " + text);
  return out;
}

std::string ToHex(const Octets& octets) {
  std::string out;
  char digits[4];
  for (std::size_t i = 0; i < octets.size(); ++i) {
    std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", octets[i]);
    out += digits;
  }
  return out;
}

std::string PrintText(const korvane::asn1::AsnType& value) {
  // Static because 256 KiB is large for a stack; the next call overwrites it, so the result is
  // returned as a copy.
  static char text[1 << 18];
  korvane::asn1::obgstream os(text, sizeof text, false, 4);
  value.Print(os);
  return std::string(os.Text());
}

}  // namespace korvane::csta::test
