/*
 * Turns TAPI's wide dial strings into bounded narrow text, judges whether they can be dialled and
 * strips them to the digits sent. A DialString remembers when it had to cut its text, and the
 * check uses that mark to refuse it. Checking comes before filtering, because the filters silently
 * drop the characters the check refuses.
 */
#include "korvane/provider_tsp/dial_string.h"

#include <algorithm>

#include "korvane/platform/bstr.h"

namespace korvane::provider {
namespace {

bool IsDialDigit(char c) { return (c >= '0' && c <= '9') || c == '*' || c == '#'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Control characters are looked for before the length, so an overlong text with '?' in its kept
// part yields LINEERR_DIALPROMPT. One dial digit is enough to pass: "(12) x" is accepted, "abc" is
// not.
tapi::LONG CheckDialable(std::string_view text, bool tooLong) {
  if (text.empty() && !tooLong) return tapi::LINEERR_INVALADDRESS;
  for (const char c : text) {
    switch (c) {
      case '?':
        return tapi::LINEERR_DIALPROMPT;
      case '$':
        return tapi::LINEERR_DIALBILLING;
      case '@':
        return tapi::LINEERR_DIALQUIET;
      case 'W':
      case 'w':
        return tapi::LINEERR_DIALDIALTONE;
      default:
        break;
    }
  }
  if (tooLong || text.size() >= kDialStringSize) return tapi::LINEERR_INVALPOINTER;
  if (std::none_of(text.begin(), text.end(), IsDialDigit)) return tapi::LINEERR_INVALADDRESS;
  return 0;
}

template <typename Keep>
std::string Filter(std::string_view text, Keep keep) {
  std::string kept;
  kept.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), keep);
  return kept;
}

}  // namespace

DialString::DialString(tapi::LPCWSTR wide) {
  if (wide == nullptr) return;
  // Every UTF-16 unit gives at least one byte: 80 units without a terminator are too long
  // already, so the text is never read further.
  std::size_t units = 0;
  while (units < kDialStringSize && wide[units] != u'\0') ++units;
  const std::string converted = platform::Utf16ToAnsi(std::u16string_view(wide, units));
  std::size_t keep = converted.size();
  if (keep >= kDialStringSize) {
    tooLong_ = true;
    // converted[keep] is the first byte dropped. While it is a continuation byte the cut moves
    // back, so no character is split: a two-byte character at bytes 78 and 79 is dropped whole and
    // 78 bytes remain.
    keep = kDialStringSize - 1;
    while (keep > 0 && IsUtf8Continuation(converted[keep])) --keep;
  }
  std::copy_n(converted.begin(), keep, text_.begin());
  size_ = keep;
}

tapi::LONG IsDialableAddress(const DialString& address) {
  return CheckDialable(address.View(), address.TooLong());
}

tapi::LONG IsDialableAddress(std::string_view address) { return CheckDialable(address, false); }

// Keeps '*' and '#', which the decimal filter drops: "+1*2#" becomes "1*2#" here and "12" there.
std::string FilterDialDigits(std::string_view text) { return Filter(text, IsDialDigit); }

std::string FilterDecimalDigits(std::string_view text) { return Filter(text, IsDecimalDigit); }

}  // namespace korvane::provider
