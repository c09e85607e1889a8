/*
 * Hands out the link-layer state in use: the installed one, or else a default built on first use.
 */
#include "korvane/provider_link/link_layer_state.h"

namespace korvane::provider {
namespace {

LinkLayerState& LoadTimeState() {
  static LinkLayerState state;
  return state;
}

LinkLayerState* installed = nullptr;

}  // namespace

// No heartbeat established on any switch.
LinkLayerState::LinkLayerState() {
  for (std::atomic<LONG>& id : HeartbeatID) id = kNoHeartbeat;
}

LinkLayerState& LinkLayer() { return installed != nullptr ? *installed : LoadTimeState(); }

// The pointer is not owned and must outlive its use; null brings the default back.
void InstallLinkLayerState(LinkLayerState* state) { installed = state; }

}  // namespace korvane::provider
