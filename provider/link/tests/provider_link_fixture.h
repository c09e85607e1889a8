// The fixture of the link layer's tests: the provider's values, tables, link state, timers
// and connectors back at their load-time state around each case (every connector in
// ASN1ConnectorRef, as the dispatch thread leaves them), a fake clock, TAPI's callbacks
// recorded, and the event log and debug output captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_link_object.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/scoped_state.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

class ProviderLinkTest : public ::testing::Test {
 public:
  // Every (dwRequestID, result) of TAPI's completion callback, and every line and phone
  // event as "LINE_LINEDEVSTATE(<line>,80)" with the line's or phone's station slot.
  static std::vector<std::pair<tapi::DWORD, tapi::LONG>>& Completions();
  static std::vector<std::string>& DeviceEvents();

 protected:
  ProviderLinkTest();
  ~ProviderLinkTest() override;

  // A fake link object held by connector s; the fixture keeps it alive for the case.
  FakeLinkObject& GiveLinkObject(tapi::DWORD s);
  // Registers the link server at modulePath in the test's root through its own
  // DllRegisterServer; false (with the reason on the test's output) when that fails.
  static bool RegisterLinkServer(const char* modulePath);

  // The events written so far as "<id> <text>".
  std::vector<std::string> EventLines() const;
  std::vector<std::uint32_t> EventIds() const;
  std::string TraceText() const;

  // An open line and phone of station slot i, whose events DeviceEvents records.
  static void OpenLine(tapi::DWORD i);
  static void OpenPhone(tapi::DWORD i);
  // The line event callback that DeviceEvents records.
  static tapi::LINEEVENT RecordingLineProc();
  // The open extended-services line and phone of switch s, recorded as "line 100+s".
  static void OpenExtendedDevices(tapi::DWORD s);
  static constexpr std::uintptr_t kExtendedHandle = 100;

  // Each case starts from a state of its own, as from a fresh load; the threads a case
  // started have ended before it goes.
  ScopedState<CoreState, &InstallCoreState> core_;
  ScopedState<LinkLayerState, &InstallLinkLayerState> link_;
  platform::FakeClock clock_{platform::FakeClock::TimePoint{}, std::chrono::seconds(0), 5000};
  platform::ScopedClockForTest useClock_{clock_};
  platform::EventLogCaptureForTest events_;
  platform::TraceCaptureForTest traces_;

 private:
  std::vector<platform::ComPtr<FakeLinkObject>> objects_;
};

}  // namespace korvane::provider
