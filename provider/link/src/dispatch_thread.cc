#include "korvane/provider_link/dispatch_thread.h"

#include <link.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "korvane/platform/event_loop.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_text.h"
#include "provider_thread.h"

namespace korvane::provider {

namespace {

constexpr std::string_view kLinkServerLibrary = "libkorvane-asn1.so";
// How long the loop runs between looks at the stop event, should a stop have come before
// the loop began to run.
constexpr std::chrono::milliseconds kStopLook{50};

ProviderThread& Thread() {
  static ProviderThread thread("ReleaseDispatchThread", 6);
  return thread;
}

// The loop of the running thread, for the stop to end it at once.
std::mutex loopMutex;
platform::EventLoop* dispatchLoop = nullptr;

void PublishLoop(platform::EventLoop& loop) {
  std::lock_guard guard(loopMutex);
  dispatchLoop = &loop;
}

// A thread that was left to itself ends after a later one published its loop: it takes
// back only its own.
void WithdrawLoop(platform::EventLoop& loop) {
  std::lock_guard guard(loopMutex);
  if (dispatchLoop == &loop) dispatchLoop = nullptr;
}

void StopLoop() {
  std::lock_guard guard(loopMutex);
  if (dispatchLoop != nullptr) dispatchLoop->context().stop();
}

// The link server hands over several events per delivery: once the thread is told to stop,
// those it still delivers are dropped unhandled, also while a handler hangs.
void StopLinkEvents() {
  for (CCB3_ASN1Connector& connector : LinkLayer().ASN1Connector) connector.StopEvents();
}

// The link objects live on this thread's loop: they go before the loop does.
void ReleaseOwnLinkObjects() {
  for (CCB3_ASN1Connector& connector : LinkLayer().ASN1Connector)
    connector.ReleaseConnectionOfThisThread();
}

std::string HexAddress(std::uintptr_t address) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*" PRIXPTR "H", static_cast<int>(2 * sizeof address),
                address);
  return text;
}

void ReportLinkServerLoadAddress() {
  const std::string address = HexAddress(LinkServerLoadAddress());
  const std::string name(kLinkServerLibrary);
  TspOutputDebugString("\n\nXelt_3rd.TSP: DispatchThreadProc, GetModuleHandle(\"" + name +
                       "\"): " + address + " \n\n");
  PlainEvent(kInformationEvent, 12, 4001, name + ": " + address);
}

DWORD DispatchThreadProc(ProviderThread::State& state) {
  LinkLayer().bDispatchThreadRunning = true;
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    LinkLayer().ASN1ConnectorRef[s] = LinkLayer().ASN1Connector[s].ReturnThis();
    if (!LinkLayer().ASN1Connector[s].CreateConnection()) {
      PlainEvent(kErrorEvent, 6, 1004, "");
      ReleaseOwnLinkObjects();
      return kDispatchExitNoLinkObject;
    }
  }
  ReportLinkServerLoadAddress();
  PublishLoop(loop);
  state.running.Set();
  while (!state.stop.IsSet()) loop.RunFor(kStopLook);
  WithdrawLoop(loop);
  ReleaseOwnLinkObjects();
  return kDispatchExitNormal;
}

}  // namespace

BOOL CreateDispatchThread() { return Thread().Start(&DispatchThreadProc) ? 1 : 0; }

bool WaitForDispatchThreadRunning(DWORD milliseconds) {
  return Thread().WaitForRunning(milliseconds);
}

void ReleaseDispatchThread() {
  Thread().Release(Core().XeltCfg.dwReleaseDispatchThreadTimeOut, [](ProviderThread::State&) {
    StopLinkEvents();
    StopLoop();
  });
  LinkLayer().bDispatchThreadRunning = false;
}

bool DispatchThreadStarted() { return Thread().Started(); }

std::uintptr_t LinkServerLoadAddress() {
  std::uintptr_t address = 0;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const std::size_t slash = path.rfind('/');
        const std::string_view file =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (file != kLinkServerLibrary) return 0;
        *static_cast<std::uintptr_t*>(found) = info->dlpi_addr;
        return 1;
      },
      &address);
  return address;
}

bool WaitForDispatchThreadEndForTest(DWORD milliseconds) {
  return Thread().WaitForEnd(milliseconds);
}

std::optional<DWORD> DispatchThreadExitCodeForTest() { return Thread().ExitCode(); }

}  // namespace korvane::provider
