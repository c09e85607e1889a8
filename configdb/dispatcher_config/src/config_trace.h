// Debug lines of the dispatcher configuration. They always go to the trace sink.
#pragma once

#include <string>
#include <string_view>

#include "korvane/platform/trace.h"

namespace korvane::configdb::detail {

inline void ConfigTrace(std::string_view text) { platform::OutputDebugString(text); }

}  // namespace korvane::configdb::detail
