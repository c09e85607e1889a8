// The IP address tool's numbered texts (German only, in both language columns).
#pragma once

#include "korvane/widgets/string_table.h"

namespace korvane::tarnop {

inline constexpr unsigned IDS_ABOUTBOX = 101;        // the about item of the window menu
inline constexpr unsigned IDS_SOCKETS_FAILED = 103;  // the network start-up failed

const widgets::StringTable& TarnopStrings();

}  // namespace korvane::tarnop
