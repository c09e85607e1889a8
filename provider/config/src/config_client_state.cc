/*
 * Hands out one shared ConfigClientState: the installed one or, while the installed pointer is
 * null, a static object built on first use.
 */
#include "korvane/provider_config/config_client_state.h"

namespace korvane::provider {
namespace {

ConfigClientState& LoadTimeState() {
  static ConfigClientState state;
  return state;
}

ConfigClientState* installed = nullptr;

}  // namespace

ConfigClientState& ConfigClient() { return installed != nullptr ? *installed : LoadTimeState(); }

void InstallConfigClientState(ConfigClientState* state) { installed = state; }

}  // namespace korvane::provider
