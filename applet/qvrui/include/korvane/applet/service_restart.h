// Stopping a service, and with it the services that depend on it, within a time-out on the
// platform clock (a fake clock in tests). Every wait sleeps the wait hint the service last
// reported, at least kMinimumWaitStep. Blocks the calling thread while it waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "korvane/applet/service_manager.h"

namespace korvane::applet {

inline constexpr platform::LSTATUS ERROR_TIMEOUT = 1460;
// A service that gives no wait hint is asked again after this step.
inline constexpr std::chrono::milliseconds kMinimumWaitStep{100};

// 0 once the service is stopped; ERROR_TIMEOUT when the service or a dependent is still
// running after timeoutMs since this call began; else the error of the failing call.
platform::LSTATUS StopServiceAndDependents(ServiceManager& scm, std::string_view service,
                                           bool stopDependents, std::uint32_t timeoutMs);

}  // namespace korvane::applet
