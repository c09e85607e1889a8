// The state of the provider's link layer in one object: the connectors, the link state of
// each switch, the timer table and the running flags of the timer and dispatch threads. The
// members keep the names the provider's functions have always used; what each one means and
// who may touch it without the provider lock is told at its type's header (link_state.h,
// asn1_connector.h, thread_timers.h, dispatch_thread.h).
//
// One instance serves the loaded provider; LinkLayer() gives it. The library's load makes
// one, a test installs a fresh one per case (InstallLinkLayerState) with no provider thread
// running.
#pragma once

#include <array>
#include <atomic>

#include "korvane/platform/manual_reset_event.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"

namespace korvane::provider {

struct LinkLayerState {
  LinkLayerState();
  LinkLayerState(const LinkLayerState&) = delete;
  LinkLayerState& operator=(const LinkLayerState&) = delete;

  // ---- the connectors (asn1_connector.h)
  PerLink<CCB3_ASN1Connector> ASN1Connector;
  PerLink<CCB3_ASN1Connector*> ASN1ConnectorRef{};

  // ---- the link state of each switch (link_state.h)
  PerLink<std::atomic<DWORD>> LinkEstablished{};
  PerLink<platform::ManualResetEvent> LinkEstablishedEvent;
  PerLink<std::atomic<DWORD>> LinkCloseExpected{};
  PerLink<std::atomic<DWORD>> LinkLossReported{};
  PerLink<std::atomic<DWORD>> AssociationAccepted{};
  PerLink<std::atomic<LONG>> HeartbeatID{};

  // ---- the timers and threads (thread_timers.h, dispatch_thread.h)
  std::array<THREAD_TIMER_ENTRY, kThreadTimerCount> ThreadTimerTable{};
  std::atomic<bool> bGarbageTimerArmed{false};
  std::atomic<bool> bTimerThreadRunning{false};
  std::atomic<bool> bDispatchThreadRunning{false};
};

// The instance in use.
LinkLayerState& LinkLayer();
// Makes `state` the instance in use (null: the one made at load); the caller keeps it alive
// while it is installed.
void InstallLinkLayerState(LinkLayerState* state);

}  // namespace korvane::provider
