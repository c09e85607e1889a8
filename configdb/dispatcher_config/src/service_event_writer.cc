/*
 * Sends service events to an installed writer function or, when none is installed, to the
 * platform's event log under the source QVRService. Failures of the log come back as 0 and not as
 * exceptions, so reporting an error cannot interrupt the configuration load that reports it.
 */
#include "korvane/dispatcher_config/service_event_writer.h"

#include <atomic>
#include <exception>
#include <string>

#include "korvane/platform/event_log.h"

namespace korvane::configdb {
namespace {

int WriteToEventLog(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                    std::string_view text) {
  try {
    platform::EventSource source;
    if (!source.Open(nullptr, "QVRService")) return 0;
    const std::string strings[] = {std::string(text)};
    return source.Report(type, category, id, strings, {}) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

std::atomic<ServiceEventWriter> installed{nullptr};

}  // namespace

void SetServiceEventWriter(ServiceEventWriter writer) { installed.store(writer); }

int WriteServiceEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                      std::string_view text) {
  // Loaded once, so the null test and the call use the same pointer even if another thread changes
  // the writer in between.
  ServiceEventWriter writer = installed.load();
  return writer != nullptr ? writer(type, category, id, text)
                           : WriteToEventLog(type, category, id, text);
}

}  // namespace korvane::configdb
