// Names of TAPI result codes and messages, for traces, the CLI and errors.
// Plain functions, safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvane/tapi/tspi.h"

namespace korvane::tapi::host {

// "LINEERR_OPERATIONFAILED", "PHONEERR_NODEVICE", "0" for success, else the
// value as 0x%08X.
std::string ResultName(LONG result);
// The code of a LINEERR_/PHONEERR_ name (or of a number in any base C++ reads).
std::optional<LONG> ResultFromName(std::string_view name);
// "LINE_CALLSTATE", "PHONE_STATE", "LINE_NEWCALL", ...; else "MSG_<n>".
std::string MessageName(DWORD message);

}  // namespace korvane::tapi::host
