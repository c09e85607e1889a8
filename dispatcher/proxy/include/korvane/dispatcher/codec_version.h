// The codec's version as the dispatcher publishes it (registry value LIB3).
#pragma once

#include <string>

namespace korvane::dispatcher {

// The first text of GetAsnVersion, e.g. "1, 2, 9, 12".
std::string GetCodecVersionText();

}  // namespace korvane::dispatcher
