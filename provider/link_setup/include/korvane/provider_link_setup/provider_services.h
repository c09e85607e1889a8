// The two services the provider relies on, started through the platform's service layer
// when they do not run: the call distribution service "QadrelService" (only when its start
// type is automatic) and, for node type 5, the dispatcher service "QVRService". Neither
// start is waited for. Each state seen and each start is an information event whose raw
// data is the 28-octet service status record; each failure an error event with the
// system's message text.
//
// Thread rules: any thread; no provider lock needed.
#pragma once

#include <string_view>

namespace korvane::provider {

inline constexpr std::string_view kCallDistributionService = "QadrelService";
inline constexpr std::string_view kDispatcherService = "QVRService";

// True when the service runs, is starting or was started.
bool StartDraskservice();
bool StartQVRservice();

}  // namespace korvane::provider
