// The database version text, "major.minor.build", and the check of an installed version
// against an update version.
//
// Plain functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane::hormak {

// The check result: what UpdateDatabase does.
enum class CheckResult : std::int16_t {
  kUpdate = 0,   // the update is newer: rebuild the tables
  kTooOld = 1,   // the installed database is too old, or a version row is missing or malformed
  kCurrent = 2,  // nothing to do
};

// A version text cut at its first dot and the first dot after it; the build part keeps
// any further dots. Each part's value is the number its text begins with (leading blanks
// skipped, an optional sign, digits with a decimal point, an exponent), 0 when it begins
// with none.
struct VersionText {
  bool hasFirstDot = false;
  bool hasSecondDot = false;
  double major = 0;
  double minor = 0;
  double build = 0;
};

VersionText ReadVersionText(std::string_view text);

// The number a text begins with, as above.
double LeadingNumber(std::string_view text);

// The installed version's parts, rounded to 16-bit integers.
struct InstalledVersion {
  std::int16_t major = 0;
  std::int16_t minor = 0;
  std::int16_t build = 0;
};

// The installed version when it may be updated: nullopt when it is too old or malformed
// (no first dot, major below 1, no second dot, minor below 0, build below 15). A part
// beyond a 16-bit integer raises UpdateFailure (overflow).
std::optional<InstalledVersion> JudgeInstalledVersion(std::string_view text);

// The update version against the installed one; each part is compared on its own, with
// its decimals.
CheckResult JudgeUpdateVersion(const InstalledVersion& installed, std::string_view text);

}  // namespace korvane::hormak
