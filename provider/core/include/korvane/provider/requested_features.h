// The RequestedFeature codes an invoke entry records for the requests whose answer is
// handled by what asked: the sender records them, the result handlers tell the answers apart
// by them.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr tapi::DWORD kLineMakeCallFeature = 0x2000;
inline constexpr tapi::DWORD kLineDialFeature = 0x4000;
// The keys of a dial-digits request and a pressed button, both sent as button presses.
inline constexpr tapi::DWORD kDialDigitsFeature = 0x20000;
inline constexpr tapi::DWORD kButtonPressFeature = 0x40000;

}  // namespace korvane::provider
