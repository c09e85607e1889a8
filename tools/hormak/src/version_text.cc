/*
 * Reads version texts such as "4.0.20" and judges them. ReadVersionText splits at the first two
 * dots and LeadingNumber turns each part into a number; JudgeInstalledVersion rounds the parts to
 * 16 bits and applies the lower limits, and JudgeUpdateVersion compares an update's text with that
 * result.
 */
#include "korvane/hormak/version_text.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "korvane/hormak/update_error.h"

namespace korvane::hormak {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds half to even, as the conversion to a 16-bit integer does.
std::int16_t RoundedToInt16(double value) {
  const double rounded = std::nearbyint(value);
  // Tested after rounding, so 32767.4 still fits and 32767.5 does not. The negated form also
  // catches NaN, for which both comparisons are false.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    throw UpdateFailure(kErrorOverflow, "Overflow");
  }
  return static_cast<std::int16_t>(rounded);
}

}  // namespace

// Reads as far as the text is a number and ignores the rest: "20 " gives 20, "16b" gives 16, and a
// text that starts with no number gives 0.
double LeadingNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return 0;
  std::string number;
  if (text[at] == '+' || text[at] == '-') number += text[at++];
  bool digits = false;
  for (; at < text.size() && IsDigit(text[at]); ++at, digits = true) number += text[at];
  if (at < text.size() && text[at] == '.') {
    number += text[at++];
    for (; at < text.size() && IsDigit(text[at]); ++at, digits = true) number += text[at];
  }
  if (!digits) return 0;
  // The exponent is taken only with a digit behind it: "1e2" gives 100, while "1e" and "1e+x" give
  // 1.
  if (at + 1 < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (text[exponent] == '+' || text[exponent] == '-') ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      number += text.substr(at, exponent - at);
      for (at = exponent; at < text.size() && IsDigit(text[at]); ++at) number += text[at];
    }
  }
  // The C locale's decimal point, whatever the user's locale says.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // An exponent too large for a double gives infinity, which RoundedToInt16 later reports as
  // Overflow.
  return strtod_l(number.c_str(), nullptr, cLocale);
}

VersionText ReadVersionText(std::string_view text) {
  VersionText version;
  const auto first = text.find('.');
  if (first == std::string_view::npos) {
    version.major = LeadingNumber(text);
    return version;
  }
  version.hasFirstDot = true;
  version.major = LeadingNumber(text.substr(0, first));
  const auto second = text.find('.', first + 1);
  if (second == std::string_view::npos) {
    version.minor = LeadingNumber(text.substr(first + 1));
    return version;
  }
  version.hasSecondDot = true;
  version.minor = LeadingNumber(text.substr(first + 1, second - first - 1));
  version.build = LeadingNumber(text.substr(second + 1));
  return version;
}

// Nullopt means too old or incomplete: "4.0.14" and "4.0" give it, "4.0.15" passes. The steps
// matter, since a part out of range raises Overflow only if no earlier part has already ended the
// check.
std::optional<InstalledVersion> JudgeInstalledVersion(std::string_view text) {
  const VersionText version = ReadVersionText(text);
  if (!version.hasFirstDot) return std::nullopt;
  InstalledVersion installed;
  installed.major = RoundedToInt16(version.major);
  if (installed.major < 1 || !version.hasSecondDot) return std::nullopt;
  installed.minor = RoundedToInt16(version.minor);
  if (installed.minor < 0) return std::nullopt;
  installed.build = RoundedToInt16(version.build);
  if (installed.build < 15) return std::nullopt;
  return installed;
}

CheckResult JudgeUpdateVersion(const InstalledVersion& installed, std::string_view text) {
  const VersionText update = ReadVersionText(text);
  if (!update.hasFirstDot) return CheckResult::kTooOld;
  // Comes before the test for the second dot: against installed major 4, "3.9" is kCurrent but
  // "4.0" is kTooOld.
  if (update.major < installed.major) return CheckResult::kCurrent;
  if (!update.hasSecondDot) return CheckResult::kTooOld;
  if (update.minor < installed.minor) return CheckResult::kCurrent;
  if (update.build < installed.build) return CheckResult::kCurrent;
  if (update.major == installed.major && update.minor == installed.minor &&
      update.build == installed.build) {
    return CheckResult::kCurrent;
  }
  return CheckResult::kUpdate;
}

}  // namespace korvane::hormak
