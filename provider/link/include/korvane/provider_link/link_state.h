// The link state of each switch (dwSwitchID 0 .. 63), which the connector, the link-loss
// handling, the link set-up and the request gate share, and the provider-wide CSTA phase.
//
// Thread rules: the flags are atomic words, read by any thread without the provider lock;
// LinkEstablishedEvent is a manual-reset event that the line open and the link set-up wait on
// with the provider lock released. ResetLinkState runs at provider initialisation only.
#pragma once

#include <array>
#include <atomic>

#include "korvane/platform/manual_reset_event.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::DWORD;
using tapi::LONG;

template <typename T>
using PerLink = std::array<T, kMaxNodes>;

// 1 while the switch's CSTA link is up: after the peer's first systemStatus invoke (phase
// III) or the phase-II login; 0 again after a link loss.
// member of the link layer state (link_layer_state.h): LinkEstablished
// Set together with LinkEstablished, reset at link loss.
// member of the link layer state (link_layer_state.h): LinkEstablishedEvent
// Set just before the provider closes the link itself: the disconnect that follows is no
// loss. Cleared at the start of each set-up and by the connect event.
// member of the link layer state (link_layer_state.h): LinkCloseExpected
// A failed set-up was reported once; suppresses the repeated reports of the same loss.
// member of the link layer state (link_layer_state.h): LinkLossReported
// 1 once the peer accepted the switch's association (an AARE with result accepted); cleared
// at every connect and at link loss. Only an accepted association lets a systemStatus bring
// the link up.
// member of the link layer state (link_layer_state.h): AssociationAccepted
// The identifier the PBX gave the switch's heartbeat; kNoHeartbeat = none established.
// member of the link layer state (link_layer_state.h): HeartbeatID
inline constexpr LONG kNoHeartbeat = -1;

// The CSTA phase flag bPhase3Csta (provider_values.h) of a node type.
bool Phase3CstaOfSystem(DWORD dwSystem);

// Every switch down, no association, no close expected, no loss reported, no heartbeat.
void ResetLinkState();

// The switches that exist: 0 .. dwNumNodes - 1 for node types 3 and 5, else switch 0.
bool IsMultiNodeSystem();
DWORD ExistingSwitchCount();

}  // namespace korvane::provider
