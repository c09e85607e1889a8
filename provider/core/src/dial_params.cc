/*
 * Brings dial parameters into their permitted ranges, with a default for each one left at zero.
 */
#include "korvane/provider/dial_params.h"

#include <algorithm>

namespace korvane::provider {
namespace {

tapi::DWORD Clamp(tapi::DWORD value, tapi::DWORD unset, tapi::DWORD low, tapi::DWORD high) {
  // Zero is tested before clamping: a dwDialSpeed of 0 gives 95, while 20 gives 50 and 300 gives
  // 255.
  return value == 0 ? unset : std::clamp(value, low, high);
}

}  // namespace

tapi::LINEDIALPARAMS ClampDialParams(const tapi::LINEDIALPARAMS& given) {
  return tapi::LINEDIALPARAMS{
      .dwDialPause = Clamp(given.dwDialPause, 2000, 0, 255000),
      .dwDialSpeed = Clamp(given.dwDialSpeed, 95, 50, 255),
      .dwDigitDuration = Clamp(given.dwDigitDuration, 95, 50, 255),
      .dwWaitForDialtone = Clamp(given.dwWaitForDialtone, 60000, 1000, 255000),
  };
}

}  // namespace korvane::provider
