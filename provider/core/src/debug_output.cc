/*
 * Lets debug text through only while dwTrace is non-zero, read from the current core state at each
 * call.
 */
#include "korvane/provider/debug_output.h"

#include "korvane/platform/trace.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"

namespace korvane::provider {

bool DebugOutputOn() { return Core().XeltCfg.dwTrace != 0; }

void TspOutputDebugString(std::string_view text) {
  if (DebugOutputOn()) platform::OutputDebugString(text);
}

}  // namespace korvane::provider
