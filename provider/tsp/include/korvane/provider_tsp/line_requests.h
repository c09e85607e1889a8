// What the line open and close send for a station line: the queue check before it, the
// monitor start and the monitor stop, each recorded in the invoke table as the provider's
// own request (request id 0, feature 0). Under the provider lock.
#pragma once

#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// LINEERR_REQUESTOVERRUN, with the trace and warning 2015 naming the function, when the
// switch's output queue is at or above dwAsn1QueueMaxInvokePercentage; else 0.
tapi::LONG CheckQueueForLine(std::string_view function, tapi::DWORD dwSwitchID);

// Monitor start of slot i's station number with its line's filter (operation 71).
void StartLineMonitor(tapi::DWORD i, tapi::DWORD dwSwitchID);
// Monitor stop of the line's cross-reference id (operation 73).
void StopLineMonitor(tapi::DWORD i, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
