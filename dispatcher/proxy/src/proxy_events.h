// The root object's event-log entries.
#pragma once

#include <string_view>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

// "QVR needs restart: <text>" (error, category "Service").
inline void ReportNeedsRestart(std::string_view text) {
  LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryService, kEventNeedsRestart, text);
}

inline void ReportConfigurationUnreadable() {
  LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryConfiguration, kEventConfigurationData,
                  "QVRService could not read ConfigurationData");
}

}  // namespace korvane::dispatcher
