// The provider's waits, all on the platform clock (platform::CurrentClock(), a FakeClock in
// tests): a wait for an event with a time-out, and PumpMessagesFor, which lets the calling
// thread's event loop run meanwhile. On the system clock a wait blocks once, until the event
// is set or its deadline passes (the pump runs the loop's handlers as they come meanwhile). A fake
// clock moves only when told, so there a wait proceeds in slices of 1 ms: a slice waits for the
// event for at most 1 ms (or runs what the loop has ready) and then, when the clock saw less than
// the slice pass, sleeps the rest on the clock. So a wait's time-out follows the clock, whichever
// it is.
//
// Thread rules: any thread; the provider lock must be released by the caller.
#pragma once

#include <cstdint>

#include "korvane/platform/manual_reset_event.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// True when `event` was set within `milliseconds`, false on the time-out.
bool WaitForEventOnClock(platform::ManualResetEvent& event, std::uint64_t milliseconds);

// Waits `milliseconds` while the calling thread's event loop runs its handlers, when the
// thread has a loop and is not already running it (never a nested run); otherwise it only
// sleeps on the clock.
void PumpMessagesFor(std::uint64_t milliseconds);

// seconds × 1000, at most 0xFFFFFFFF: a large setting never wraps into a short time.
tapi::DWORD SecondsToMilliseconds(std::uint64_t seconds);

}  // namespace korvane::provider
