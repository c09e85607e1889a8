/*
 * Derives permanent line and phone ids from the configured numbers rather than from the device
 * index.
 */
#include "korvane/provider/permanent_ids.h"

#include <cstring>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"

namespace korvane::provider {
namespace {

constexpr std::size_t kDigitsRead = 4;
constexpr std::uint16_t kLongNumberBit = 0x8000;

// The value of a base-12 digit ('*' standing for A, '#' for B); -1 for any other character.
int Base12Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c == 'A' || c == '*') return 10;
  if (c == 'B' || c == '#') return 11;
  return -1;
}

}  // namespace

// Reads the last four characters in base 12: "1234" gives 1728 + 288 + 36 + 4 = 2056. An unknown
// character ends the reading and keeps the value so far.
std::uint16_t PermanentIdOfNumber(std::string_view number) {
  const std::string_view last =
      number.size() > kDigitsRead ? number.substr(number.size() - kDigitsRead) : number;
  std::uint32_t value = 0;
  for (char c : last) {
    const int digit = Base12Digit(c);
    if (digit < 0) break;
    value = value * 12 + static_cast<std::uint32_t>(digit);
  }
  auto id = static_cast<std::uint16_t>(value);
  // Four base-12 digits reach at most 20735, so this bit is still free; "51234" gives 2056 + 32768
  // = 34824.
  if (number.size() > kDigitsRead) id |= kLongNumberBit;
  return id;
}

// A group number the switch knows takes precedence over the station number.
tapi::DWORD PermanentLineIdFactory(tapi::DWORD iLine) {
  if (iLine >= kMaxStations) return PermanentIdOfNumber({});
  const std::string_view group = Core().StationGroupNumber[iLine].View();
  if (!group.empty() && fn_xlt_GetMorvaIDForGroup(group) != -1) return PermanentIdOfNumber(group);
  return PermanentIdOfNumber({Core().XeltCfg.szStationID[iLine],
                              ::strnlen(Core().XeltCfg.szStationID[iLine], kStationIdSize)});
}

tapi::DWORD PermanentPhoneIdFactory(tapi::DWORD iPhone) { return PermanentLineIdFactory(iPhone); }

}  // namespace korvane::provider
