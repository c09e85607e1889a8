// The fixture of the provider core's tests: every provider-wide value back at its load-time
// state before and after each case, TAPI's completion callback recorded, the debug output and
// the event log captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/scoped_state.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class ProviderCoreTest : public ::testing::Test {
 public:
  // Every (dwRequestID, result) TAPI was given, in order.
  static std::vector<std::pair<tapi::DWORD, tapi::LONG>>& Completions();

 protected:
  ProviderCoreTest();
  ~ProviderCoreTest() override;

  // The captured debug output as one text.
  std::string TraceText() const;
  // The station numbers of slots 0 .. numbers.size() - 1, and dwNumStations.
  static void SetStations(std::initializer_list<const char*> numbers);

  // Each case starts from a state of its own, as from a fresh load.
  ScopedState<CoreState, &InstallCoreState> core_;
  platform::FakeClock clock_{platform::FakeClock::TimePoint{} + std::chrono::hours(24 * 365 * 40),
                             std::chrono::seconds(0), 123456};
  platform::ScopedClockForTest useClock_{clock_};
  platform::EventLogCaptureForTest events_;
  platform::TraceCaptureForTest traces_;
};

}  // namespace korvane::provider
