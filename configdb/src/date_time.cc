/*
 * Converts between seconds since the epoch and local-time text of the form 'YYYY-MM-DD HH:MM:SS'.
 */
#include "korvane/configdb/date_time.h"

#include <cstdio>

namespace korvane::configdb {

std::string DateTime::ToText() const {
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::optional<DateTime> DateTime::FromText(std::string_view text) {
  // Exactly 'YYYY-MM-DD HH:MM:SS'.
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  // The length must match first, because the loop and the number pieces below index the text
  // without further checks.
  if (text.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 'd' wants a digit and the other positions want that very character, so '2024/01/05
    // 10:00:00' fails at index 4.
    if ((kShape[i] == 'd') != digit || (kShape[i] != 'd' && text[i] != kShape[i])) {
      return std::nullopt;
    }
  }
  auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  std::tm local{};
  local.tm_year = number(0, 4) - 1900;
  local.tm_mon = number(5, 2) - 1;
  local.tm_mday = number(8, 2);
  local.tm_hour = number(11, 2);
  local.tm_min = number(14, 2);
  local.tm_sec = number(17, 2);
  // With -1, mktime works out itself whether daylight saving applies at that local time.
  local.tm_isdst = -1;
  if (local.tm_mon > 11 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 60) {
    return std::nullopt;
  }
  const std::time_t seconds = std::mktime(&local);
  // mktime reports failure as -1, so the second just before the epoch reads as no date too.
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return DateTime{seconds};
}

}  // namespace korvane::configdb
