#include "korvane/provider/core_state.h"

namespace korvane::provider {
namespace {

CoreState& LoadTimeState() {
  static CoreState state;
  return state;
}

CoreState* installed = nullptr;

}  // namespace

// Debug output is on from the load of the library until a configuration is copied in.
CoreState::CoreState() { XeltCfg.dwTrace = 1; }

CoreState& Core() { return installed != nullptr ? *installed : LoadTimeState(); }

void InstallCoreState(CoreState* state) { installed = state; }

}  // namespace korvane::provider
