#include "korvane/platform/guid.h"

#include <cstdio>

namespace korvane::platform {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at `pos`; false on anything else.
bool ReadHex(std::string_view text, size_t pos, int digits, std::uint64_t* out) {
  std::uint64_t value = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(text[pos + static_cast<size_t>(i)]);
    if (v < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(v);
  }
  *out = value;
  return true;
}

}  // namespace

std::string GuidToString(const GUID& g) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::optional<GUID> GuidFromString(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
      text[23] != '-') {
    return std::nullopt;
  }
  GUID guid;
  std::uint64_t v = 0;
  if (!ReadHex(text, 0, 8, &v)) return std::nullopt;
  guid.Data1 = static_cast<std::uint32_t>(v);
  if (!ReadHex(text, 9, 4, &v)) return std::nullopt;
  guid.Data2 = static_cast<std::uint16_t>(v);
  if (!ReadHex(text, 14, 4, &v)) return std::nullopt;
  guid.Data3 = static_cast<std::uint16_t>(v);
  static constexpr size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kByteAt[i], 2, &v)) return std::nullopt;
    guid.Data4[static_cast<size_t>(i)] = static_cast<std::uint8_t>(v);
  }
  return guid;
}

}  // namespace korvane::platform
