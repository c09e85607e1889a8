/*
 * Converts between hex text and octets. Reading pairs up digits and throws on bad text; writing
 * gives the one normal form, so texts can be compared.
 */
#include "korvane/codec_testing/hex.h"

#include <cstdio>
#include <stdexcept>

namespace korvane::testing {

namespace {

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Octets Hex(std::string_view text) {
  Octets out;
  // Holds the first digit of a pair, -1 when none is pending: '3' then '0' gives 3 << 4 | 0 =
  // 0x30.
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') continue;
    int nibble = Nibble(c);
    if (nibble < 0) throw std::invalid_argument("bad hex text: " + std::string(text));
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<unsigned char>(high << 4 | nibble));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd hex text: " + std::string(text));
  return out;
}

std::string ToHex(const unsigned char* octets, std::size_t count) {
  std::string out;
  out.reserve(count * 3);
  // Room for a blank, two digits and the terminating zero.
  char digits[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", octets[i]);
    out += digits;
  }
  return out;
}

}  // namespace korvane::testing
