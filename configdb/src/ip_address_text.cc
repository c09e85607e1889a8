#include "korvane/configdb/ip_address_text.h"

#include <cstdio>
#include <cstdlib>

namespace korvane::configdb {
namespace {

// strtol's reading of the piece: its low 8 bits, 0 when nothing was read.
std::uint32_t OctetOf(std::string_view piece) {
  const std::string text(piece);
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<std::uint32_t>(static_cast<unsigned long>(value) & 0xFF);
}

// The text up to the first '.', and the rest after it (empty when there is no dot).
std::string_view CutAtDot(std::string_view& rest) {
  const auto dot = rest.find('.');
  const std::string_view piece = rest.substr(0, dot);
  rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  return piece;
}

}  // namespace

std::uint32_t IpStringToNumber(std::string_view text) {
  std::uint32_t address = 0;
  for (int i = 0; i < 4; ++i) address = address << 8 | OctetOf(CutAtDot(text));
  return address;
}

std::string IpNumberToString(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

}  // namespace korvane::configdb
