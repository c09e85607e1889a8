#include "korvane/provider_link/clock_wait.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"

namespace korvane::provider {
namespace {

constexpr std::uint64_t kSliceMilliseconds = 1;

// Runs one slice of `work` (which waits for at most `sliceLength` of real time) and then
// sleeps on the clock for what of the slice the clock did not see pass.
template <typename Work>
void RunSlice(platform::Clock& clock, std::uint64_t sliceLength, const Work& work) {
  const std::uint64_t sliceStart = clock.SteadyMilliseconds();
  work(std::chrono::milliseconds(sliceLength));
  const std::uint64_t passed = clock.SteadyMilliseconds() - sliceStart;
  if (passed < sliceLength) clock.Sleep(std::chrono::milliseconds(sliceLength - passed));
}

// The system clock passes on its own: a wait there blocks once, until the event or its
// deadline. A fake clock moves only when told, so there a wait goes in slices.
bool IsRealTime(platform::Clock& clock) { return &clock == &platform::SystemClock(); }

}  // namespace

bool WaitForEventOnClock(platform::ManualResetEvent& event, std::uint64_t milliseconds) {
  platform::Clock& clock = platform::CurrentClock();
  if (IsRealTime(clock)) return event.WaitFor(std::chrono::milliseconds(milliseconds));
  const std::uint64_t start = clock.SteadyMilliseconds();
  for (;;) {
    if (event.IsSet()) return true;
    const std::uint64_t passed = clock.SteadyMilliseconds() - start;
    if (passed >= milliseconds) return false;
    RunSlice(clock, std::min(kSliceMilliseconds, milliseconds - passed),
             [&](std::chrono::milliseconds slice) { event.WaitFor(slice); });
  }
}

void PumpMessagesFor(std::uint64_t milliseconds) {
  platform::Clock& clock = platform::CurrentClock();
  platform::EventLoop* loop = platform::EventLoop::Current();
  if (loop != nullptr && loop->IsInLoopThread()) loop = nullptr;  // already running it
  const std::uint64_t start = clock.SteadyMilliseconds();
  if (IsRealTime(clock)) {
    // One run to the deadline; a loop told to quit returns early, and slices take the rest.
    if (loop != nullptr)
      loop->RunFor(std::chrono::milliseconds(milliseconds));
    else
      clock.Sleep(std::chrono::milliseconds(milliseconds));
  }
  for (;;) {
    const std::uint64_t passed = clock.SteadyMilliseconds() - start;
    if (passed >= milliseconds) return;
    RunSlice(clock, std::min(kSliceMilliseconds, milliseconds - passed),
             [&](std::chrono::milliseconds) {
               if (loop != nullptr) loop->Poll();
             });
  }
}

tapi::DWORD SecondsToMilliseconds(std::uint64_t seconds) {
  constexpr std::uint64_t kMax = std::numeric_limits<tapi::DWORD>::max();
  return seconds > kMax / 1000 ? static_cast<tapi::DWORD>(kMax)
                               : static_cast<tapi::DWORD>(seconds * 1000);
}

}  // namespace korvane::provider
