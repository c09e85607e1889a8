/*
 * Stateless string helpers that leave their arguments unchanged.
 */
#include "text.h"

#include <limits>

namespace korvane::asn1c {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string FileStem(const std::string& path) {
  std::string name = FileName(path);
  return name.substr(0, name.find('.'));
}

bool IsDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<uint64_t> DecimalValue(const std::string& digits) {
  if (!IsDigits(digits)) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so nothing wraps: after 1844674407370955161 a final digit 5 gives
    // the largest 64-bit value and passes, while 6 lowers the limit to 1844674407370955160 and is
    // refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace korvane::asn1c
