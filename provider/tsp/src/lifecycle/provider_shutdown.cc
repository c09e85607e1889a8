// TSPI_providerShutdown: timers deleted, pending requests given a bounded time, each link
// that is up aborted and closed, the call data list emptied, the libraries unloaded and the
// threads stopped. Never fails: every step that goes wrong is reported and the next runs.
#include "korvane/platform/event_log.h"
#include "korvane/provider/call_data_list.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/trace_library.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/association.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/thread_ids.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace platform = korvane::platform;

namespace korvane::provider {
namespace {

// Takes the provider out of service in an order where each step removes what could disturb the
// next. The configuration listener and the timers go first, then each established link is drained,
// aborted and closed, and only then are the libraries and threads released. The calling thread
// gives up the provider lock wherever it waits for others, because those threads may need it to
// finish. Link failures are written to the event log and do not change the result, which is 0.
constexpr std::uint64_t kPendingRequestPollMs = 100;
// Time between the abort and the closing of the connection, in which messages still under way can
// be handled.
constexpr std::uint64_t kAbortDrainMs = 300;

// Releases the lock completely, however often this thread holds it, and takes it back when the
// function returns. State read before the call may have changed afterwards.
void PumpWithLockReleased(std::uint64_t milliseconds) {
  platform::ScopedFullRelease released(Core().CRITICALSECTIONFORALLTSPIAPI);
  PumpMessagesFor(milliseconds);
}

void WaitForPendingRequests() {
  const std::uint64_t rounds = static_cast<std::uint64_t>(Core().XeltCfg.dwNumStations) + 11;
  for (std::uint64_t round = 0; round < rounds && Core().InvokeIDtable.InUseCount() != 0; ++round) {
    PumpWithLockReleased(kPendingRequestPollMs);
  }
}

// Event 1010 means that there was no link object to call, 1016 that the call itself failed.
void ReportLinkObjectFailure(DWORD s, const char* call, bool missing) {
  const std::string text = std::string("TSPI_providerShutdown, ") + call;
  WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, missing ? 1010 : 1016, text.c_str(), s);
}

void ReleaseLink(DWORD s) {
  WaitForPendingRequests();
  // Set before the abort, so that whatever sees the link go down during the pumping below can tell
  // that the close was intended.
  LinkLayer().LinkCloseExpected[s] = 1;
  // A Phase 3 link is aborted with its own message; otherwise the link object is asked to log off.
  // Either way the connection is closed through the link object further down.
  if (Core().bPhase3Csta) {
    C3_Send_CSTA_ABRT_apdu(s);
  } else if (auto object = LinkObjectOf(s)) {
    if (platform::FAILED(object->ReqPhase2Logoff(0x80000000)))
      ReportLinkObjectFailure(s, "ReqPhase2Logoff", false);
  } else {
    ReportLinkObjectFailure(s, "ReqPhase2Logoff", true);
  }
  // Marked down even if the abort failed, and before the lock is released, so other threads do not
  // take the link for usable during the drain.
  LinkLayer().LinkEstablished[s] = 0;
  LinkLayer().LinkEstablishedEvent[s].Reset();
  PumpWithLockReleased(kAbortDrainMs);
  // Looked up again rather than kept from above, because the lock was released in between and the
  // object may be gone.
  if (auto object = LinkObjectOf(s)) {
    if (platform::FAILED(object->CloseConnection()))
      ReportLinkObjectFailure(s, "CloseConnection", false);
  } else {
    ReportLinkObjectFailure(s, "CloseConnection", true);
  }
}

void EmptyCallDataList() {
  // Traces what is still in the list before clear() destroys the records.
  for (const GLOBALCALL_CLIST_ENTRY& record : Core().globalcall_clist_all_nodes) {
    DebugText(
        "\n\nXelt_3rd.TSP: TSPI_providerShutdown, call data: dwCallDataSize = %lu, "
        "bValidCallData = %lu\n\n",
        record.dwCallDataSize, record.bValidCallData);
  }
  Core().globalcall_clist_all_nodes.clear();
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_providerShutdown(DWORD, DWORD) {
  TspiEntry entry("TSPI_providerShutdown");
  const std::string thread = FormatText("TSPI_providerShutdown: ThreadID: %08lxH (%ld)",
                                        CurrentThreadId(), static_cast<int>(CurrentThreadId()));
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 13, 4004,
                thread.c_str(), 0, nullptr);
  {
    // The listener's stop waits for its thread, which may be waiting for the lock to apply a
    // changed configuration.
    platform::ScopedFullRelease released(Core().CRITICALSECTIONFORALLTSPIAPI);
    ConfigClient().ConfigNotificationClient.RemoveInstance();
  }
  // The timers go before the links: a re-establish or heartbeat timer firing later could act on a
  // link that is just being closed. Each node has its own heartbeat timer, numbered
  // TIMERMSG_HEARTBEAT + s.
  if (LinkLayer().bTimerThreadRunning) {
    DeleteThreadTimer(TIMERMSG_GARBAGE);
    DeleteThreadTimer(TIMERMSG_REESTABLISH);
    for (DWORD s = 0; s < kMaxNodes; ++s) DeleteThreadTimer(TIMERMSG_HEARTBEAT + s);
  }
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    if (LinkLayer().LinkEstablished[s] != 0) ReleaseLink(s);
  }
  // Covers all nodes, including those whose link was not up and which ReleaseLink therefore did
  // not touch.
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    LinkLayer().LinkEstablishedEvent[s].Reset();
    LinkLayer().HeartbeatID[s] = kNoHeartbeat;
  }
  EmptyCallDataList();
  {
    // The threads need the lock for their last work; never stop them while holding it.
    platform::ScopedFullRelease released(Core().CRITICALSECTIONFORALLTSPIAPI);
    PlimBox_UnLoad();
    Skivlo_UnLoad();
    ReleaseTimerThread();
    ReleaseDispatchThread();
  }
  // The counterpart of the StartUp event: same event number, with the load address as data.
  const std::uint64_t module = reinterpret_cast<std::uintptr_t>(Lifecycle().hModule);
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 5, 4000, "Shutdown",
                sizeof module, &module);
  TspOutputDebugString("\n\nXelt_3rd.TSP: Shutdown\n\n");
  return 0;
}
