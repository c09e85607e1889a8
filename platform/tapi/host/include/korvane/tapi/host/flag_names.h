// Names of the bits that TAPI events carry: call states, call-information, line-device,
// address and phone states. Printed without their family's prefix ("CONNECTED",
// "CALLERID|CALLEDID"); a bit without a name stays hex. Plain functions, safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvane/tapi/tspi.h"

namespace korvane::tapi::host {

enum class FlagFamily { kNone, kCallState, kCallInfo, kLineDevState, kAddressState, kPhoneState };

// "CONNECTED", "CALLERID|CALLEDID|0x80000000", "0"; kNone: the value as hex.
std::string FlagNames(FlagFamily family, DWORD value);
// The value of names joined by '|' (with or without the prefix, e.g. LINECALLSTATE_IDLE),
// or of a number; nothing for an unknown name.
std::optional<DWORD> FlagValue(FlagFamily family, std::string_view text);

}  // namespace korvane::tapi::host
