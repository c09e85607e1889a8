/*
 * Packs trunk text into one 32-bit number, with all ones standing for empty text.
 */
#include "korvane/provider_tsp/trunk_number.h"

#include <string>

#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {
namespace {

constexpr tapi::DWORD kNoTrunk = 0xFFFFFFFF;
constexpr tapi::DWORD kDnBits = 0xFFFFFF;

}  // namespace

// Characters that are not digits are skipped, so "12-34" gives 1234 and text without digits gives
// 0.
tapi::DWORD DigitsNumberOf(std::string_view text) {
  tapi::DWORD value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') value = value * 10u + static_cast<tapi::DWORD>(c - '0');
  }
  return value;
}

tapi::DWORD TrunkNumberOf(std::string_view trunk) {
  if (trunk.empty()) return kNoTrunk;
  const std::string text(trunk);
  if (!C3_is_SFR_format(text.c_str())) return DigitsNumberOf(trunk);
  char nm[kMaxSfrLength + 1] = {};
  char dn[kMaxSfrLength + 1] = {};
  C3_strcpy_SFR_format_NM(nm, text.c_str());
  C3_strcpy_SFR_format_DN(dn, text.c_str());
  // NM "2" and DN "100" give 0x02000064; the mask keeps a long DN out of the NM byte.
  return (DigitsNumberOf(nm) << 24) + (DigitsNumberOf(dn) & kDnBits);
}

}  // namespace korvane::provider
