// A date and time in whole seconds since 1970. The database holds it as local time in
// the text form 'YYYY-MM-DD HH:MM:SS'.
#pragma once

#include <compare>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::configdb {

struct DateTime {
  std::time_t seconds = 0;

  static DateTime Now() { return DateTime{std::time(nullptr)}; }

  // 'YYYY-MM-DD HH:MM:SS' in local time.
  std::string ToText() const;
  // Reads the text form (local time); nothing when the text is not a valid date.
  static std::optional<DateTime> FromText(std::string_view text);

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

}  // namespace korvane::configdb
