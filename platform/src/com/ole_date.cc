/*
 * Converts between calendar fields and a DATE, a double that counts days from 1899-12-30 with the
 * time of day as its fraction. Both directions accept the years 100 to 9999 and leave the output
 * untouched on failure.
 */
#include "korvane/platform/ole_date.h"

#include <chrono>
#include <cmath>

namespace korvane::platform {
namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days{1899y / December / 30};
constexpr double kSecondsPerDay = 86400.0;

}  // namespace

bool SystemTimeToVariantTime(const SystemTime& t, DATE* date) {
  year_month_day ymd{year{t.wYear}, month{t.wMonth}, day{t.wDay}};
  if (t.wYear < 100 || t.wYear > 9999 || !ymd.ok() || t.wHour > 23 || t.wMinute > 59 ||
      t.wSecond > 59) {
    return false;
  }
  double day_number = static_cast<double>((sys_days{ymd} - kEpoch).count());
  // The fraction is a magnitude and moves away from zero for days before the epoch: 1899-12-29
  // 06:00 is day -1 and becomes -1.25.
  double fraction = (t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond) / kSecondsPerDay;
  *date = day_number >= 0 ? day_number + fraction : day_number - fraction;
  return true;
}

bool VariantTimeToSystemTime(DATE date, SystemTime* time) {
  // Days of year 100-01-01 and 9999-12-31 relative to the epoch.
  constexpr double kFirst = -657434.0;
  constexpr double kLast = 2958465.0;
  if (!std::isfinite(date) || date <= kFirst - 1 || date >= kLast + 1) return false;
  double whole = std::trunc(date);
  auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(date - whole) * kSecondsPerDay));
  auto day_offset = static_cast<std::int64_t>(whole);
  // -1.25 gives day -1 plus 21600 seconds, 06:00. Rounding can yield a full 86400 seconds, which
  // carries into the next day; hence the second year check below.
  sys_seconds at = sys_seconds{kEpoch + days{day_offset}} + std::chrono::seconds{seconds};
  SystemTime out = ToSystemTime(time_point_cast<system_clock::duration>(at));
  if (out.wYear < 100 || out.wYear > 9999) return false;
  *time = out;
  return true;
}

}  // namespace korvane::platform
