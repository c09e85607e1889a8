/*
 * Makes sure that one of two services is running and logs what it found and did. Both public calls
 * run EnsureRunning with a constant table of their own that holds the service's name, category and
 * event ids. EnsureRunning checks that the service is installed, queries its state and starts it
 * unless it already runs or is starting. The call distribution service must also be set to
 * automatic start before it is started. A failed step is written to the debug output and the event
 * log, and the caller gets false.
 */
#include "korvane/provider_link_setup/provider_services.h"

#include <array>
#include <cstdint>
#include <string>

#include "korvane/platform/service.h"
#include "korvane/platform/system_message.h"
#include "korvane/provider_link/link_text.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kCallDistributionCategory = 27;
constexpr std::uint16_t kDispatcherCategory = 23;
constexpr std::uint32_t kServiceContinuePending = 5;
constexpr std::uint32_t kServicePausePending = 6;
constexpr std::uint32_t kServicePaused = 7;
constexpr std::uint32_t kServiceBootStart = 0;
constexpr std::uint32_t kServiceSystemStart = 1;

// The event ids of one service.
struct ServiceEvents {
  // Appears in the debug text of Failure; the event log entry is told apart by category and event
  // id instead.
  std::string_view function;
  std::string_view service;
  std::uint16_t category;
  // A startType of 0 means that the service has no start-type test: EnsureRunning then skips
  // StartsAutomatically, and queryConfig is not used either.
  tapi::DWORD state, startType, started;                     // information
  tapi::DWORD openService, queryStatus, queryConfig, start;  // errors
};

constexpr ServiceEvents kCallDistribution{"StartDraskservice",
                                          kCallDistributionService,
                                          kCallDistributionCategory,
                                          4046,
                                          4047,
                                          4048,
                                          1037,
                                          1038,
                                          1039,
                                          1040};
constexpr ServiceEvents kDispatcher{
    "StartQVRservice", kDispatcherService, kDispatcherCategory, 4041, 0, 4042, 1029, 1030, 0, 1031};

// SERVICE_STATUS as the system lays it out: seven 32-bit words, 28 octets.
using StatusRecord = std::array<std::uint32_t, 7>;

// The words must keep the order of SERVICE_STATUS, because Information writes the array as raw
// event data that a reader takes apart by position.
StatusRecord RecordOf(const platform::ServiceStatus& status) {
  return {status.dwServiceType,
          status.dwCurrentState,
          status.dwControlsAccepted,
          status.dwWin32ExitCode,
          status.dwServiceSpecificExitCode,
          status.dwCheckPoint,
          status.dwWaitHint};
}

const char* StateName(std::uint32_t state) {
  switch (state) {
    case platform::SERVICE_STOPPED:
      return "SERVICE_STOPPED";
    case platform::SERVICE_START_PENDING:
      return "SERVICE_START_PENDING";
    case platform::SERVICE_STOP_PENDING:
      return "SERVICE_STOP_PENDING";
    case platform::SERVICE_RUNNING:
      return "SERVICE_RUNNING";
    case kServiceContinuePending:
      return "SERVICE_CONTINUE_PENDING";
    case kServicePausePending:
      return "SERVICE_PAUSE_PENDING";
    case kServicePaused:
      return "SERVICE_PAUSED";
    default:
      return "unknown state";
  }
}

const char* StartTypeName(std::uint32_t startType) {
  switch (startType) {
    case kServiceBootStart:
      return "SERVICE_BOOT_START";
    case kServiceSystemStart:
      return "SERVICE_SYSTEM_START";
    case platform::SERVICE_AUTO_START:
      return "SERVICE_AUTO_START";
    case platform::SERVICE_DEMAND_START:
      return "SERVICE_DEMAND_START";
    case platform::SERVICE_DISABLED:
      return "SERVICE_DISABLED";
    default:
      return "unknown start type";
  }
}

void Failure(const ServiceEvents& events, tapi::DWORD eventId, const char* call,
             std::uint32_t error) {
  std::string message(platform::SystemMessageText(error));
  // A code without a system text still gives a readable message, for example "error 99999".
  if (message.empty()) message = FormatText("error %lu", error);
  // The function and call names become part of the format string, so they must not contain a
  // percent sign. The system's text may contain one and is therefore passed as an argument.
  const std::string format = "\n\nXelt_3rd.TSP: " + std::string(events.function) + ", " + call +
                             ", SC_HANDLE : %08lxH, GetLastError(): %08lxH (%ld) %s\n";
  DebugText(format.c_str(), tapi::DWORD{0}, error, error, message.c_str());
  PlainEvent(kErrorEvent, events.category, eventId, message);
}

void Information(const ServiceEvents& events, tapi::DWORD eventId, const std::string& text,
                 const StatusRecord& record) {
  // The status goes along as binary data, so the entry keeps the exit codes and the wait hint and
  // not just the text.
  PlainEvent(kInformationEvent, events.category, eventId, text, sizeof record, record.data());
}

bool Runs(std::uint32_t state) {
  // A pending start counts as running, so a true result does not promise that the service is ready
  // yet. The paused and pausing states do not count.
  return state == platform::SERVICE_RUNNING || state == platform::SERVICE_START_PENDING;
}

bool Start(const ServiceEvents& events, const StatusRecord& record) {
  const platform::LSTATUS started = platform::StartService(events.service);
  // One that another caller started meanwhile runs as well.
  if (started != platform::ERROR_SUCCESS && started != platform::ERROR_SERVICE_ALREADY_RUNNING) {
    Failure(events, events.start, "StartService", started);
    return false;
  }
  // The record was queried before the start, so the data of the success event shows the earlier
  // state, such as stopped, and not the running one.
  Information(events, events.started, "success", record);
  return true;
}

// The start-type test of the call distribution service: only an automatic one is started.
bool StartsAutomatically(const ServiceEvents& events, const StatusRecord& record) {
  platform::ServiceConfig config;
  const platform::LSTATUS queried = platform::QueryServiceConfig(events.service, &config);
  if (queried != platform::ERROR_SUCCESS) {
    Failure(events, events.queryConfig, "QueryServiceConfig", queried);
    return false;
  }
  // Logged before the comparison, so that for a service set to manual or disabled the log shows
  // why it was not started.
  Information(events, events.startType, StartTypeName(config.start_type), record);
  return config.start_type == platform::SERVICE_AUTO_START;
}

bool EnsureRunning(const ServiceEvents& events) {
  // The check yields no error code of its own, so the system's code for a service that does not
  // exist is supplied for the message.
  if (!platform::IsServiceInstalled(events.service)) {
    Failure(events, events.openService, "OpenService", platform::ERROR_SERVICE_DOES_NOT_EXIST);
    return false;
  }
  platform::ServiceStatus status;
  const platform::LSTATUS queried = platform::QueryServiceStatus(events.service, &status);
  if (queried != platform::ERROR_SUCCESS) {
    Failure(events, events.queryStatus, "QueryServiceStatus", queried);
    return false;
  }
  const StatusRecord record = RecordOf(status);
  Information(events, events.state, StateName(status.dwCurrentState), record);
  // This comes before the start-type test: a call distribution service that somebody started by
  // hand gives true even when its start type is manual.
  if (Runs(status.dwCurrentState)) return true;
  if (events.startType != 0 && !StartsAutomatically(events, record)) return false;
  return Start(events, record);
}

}  // namespace

bool StartDraskservice() { return EnsureRunning(kCallDistribution); }

bool StartQVRservice() { return EnsureRunning(kDispatcher); }

}  // namespace korvane::provider
