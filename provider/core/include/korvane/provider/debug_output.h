// The provider's debug output: texts go to the platform trace sink while the configuration's
// trace switch (XeltCfg.dwTrace) is on, and nowhere otherwise. Any thread.
#pragma once

#include <string_view>

namespace korvane::provider {

void TspOutputDebugString(std::string_view text);

// True while debug output is written.
bool DebugOutputOn();

}  // namespace korvane::provider
