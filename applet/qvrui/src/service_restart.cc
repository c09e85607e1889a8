/*
 * Stops a service together with the services that depend on it, and returns when it reports
 * stopped, an error occurs or time runs out. StopServiceAndDependents and StopDependents call each
 * other, so a chain of dependents is stopped from its far end inwards. The state is polled, with
 * sleeps in between, through a StopWait that holds the start time and the limit. The first error
 * ends the work, and services stopped by then stay stopped.
 */
#include "korvane/applet/service_restart.h"

#include <algorithm>
#include <string>
#include <vector>

#include "korvane/platform/clock.h"

namespace korvane::applet {
namespace {

using platform::ERROR_SUCCESS;
using platform::LSTATUS;
using platform::ServiceStatus;

// The time runs from construction, so one object puts a common limit on several waits in a row.
class StopWait {
 public:
  StopWait(ServiceManager& scm, std::uint32_t timeoutMs)
      : scm_(scm), start_(platform::TickCount()), timeoutMs_(timeoutMs) {}

  bool TooLate() const { return platform::TickCount() - start_ > timeoutMs_; }

  // Sleeps for as long as the service suggests, but at least the minimum step, so a hint of 0 does
  // not turn the polling into a busy loop.
  void Sleep(const ServiceStatus& last) const {
    platform::Sleep(std::max(std::chrono::milliseconds(last.dwWaitHint), kMinimumWaitStep));
  }

  // Sleeps and queries until the service reports stopped: 0, the query's error, or
  // ERROR_TIMEOUT.
  LSTATUS UntilStopped(std::string_view service, ServiceStatus& status) const {
    while (status.dwCurrentState != platform::SERVICE_STOPPED) {
      Sleep(status);
      if (const LSTATUS error = scm_.QueryStatus(service, &status); error != ERROR_SUCCESS) {
        return error;
      }
      // Tested before the time limit, so a stop that completes during the last sleep still
      // succeeds. With a limit of 3000 ms and a hint of 5000 ms, the first check comes after 5000
      // ms and returns success if the service has stopped by then.
      if (status.dwCurrentState == platform::SERVICE_STOPPED) break;
      if (TooLate()) return ERROR_TIMEOUT;
    }
    return ERROR_SUCCESS;
  }

 private:
  ServiceManager& scm_;
  std::uint32_t start_;
  std::uint32_t timeoutMs_;
};

LSTATUS StopDependents(ServiceManager& scm, std::string_view service, const StopWait& wait,
                       std::uint32_t timeoutMs) {
  std::vector<std::string> dependents;
  if (const LSTATUS error = scm.ActiveDependents(service, &dependents); error != ERROR_SUCCESS) {
    return error;
  }
  for (const std::string& dependent : dependents) {
    if (!scm.Exists(dependent)) return platform::ERROR_SERVICE_DOES_NOT_EXIST;
    // The nested call makes its own StopWait, so each dependent gets the full timeoutMs for itself
    // and its own dependents.
    if (const LSTATUS error = StopServiceAndDependents(scm, dependent, true, timeoutMs);
        error != ERROR_SUCCESS) {
      return error;
    }
    ServiceStatus status;
    if (const LSTATUS error = scm.QueryStatus(dependent, &status); error != ERROR_SUCCESS) {
      return error;
    }
    if (status.dwCurrentState == platform::SERVICE_STOPPED) continue;
    // This wait uses the caller's StopWait, whose time has been running since before the first
    // dependent was stopped.
    if (const LSTATUS error = wait.UntilStopped(dependent, status); error != ERROR_SUCCESS) {
      return error;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS StopServiceAndDependents(ServiceManager& scm, std::string_view service, bool stopDependents,
                                 std::uint32_t timeoutMs) {
  const StopWait wait(scm, timeoutMs);
  ServiceStatus status;
  if (const LSTATUS error = scm.QueryStatus(service, &status); error != ERROR_SUCCESS) {
    return error;
  }
  // Nothing to stop counts as success, and the dependents are not looked at.
  if (status.dwCurrentState == platform::SERVICE_STOPPED) return ERROR_SUCCESS;

  // A stop already under way is waited for.
  while (status.dwCurrentState == platform::SERVICE_STOP_PENDING) {
    wait.Sleep(status);
    if (const LSTATUS error = scm.QueryStatus(service, &status); error != ERROR_SUCCESS) {
      return error;
    }
    if (status.dwCurrentState == platform::SERVICE_STOPPED) return ERROR_SUCCESS;
    if (wait.TooLate()) return ERROR_TIMEOUT;
  }

  // Has to precede the stop request, because a service with running dependents refuses to stop.
  if (stopDependents) {
    if (const LSTATUS error = StopDependents(scm, service, wait, timeoutMs);
        error != ERROR_SUCCESS) {
      return error;
    }
  }

  if (const LSTATUS error = scm.Stop(service); error != ERROR_SUCCESS) return error;
  // The earlier status dates from before the stop request; the wait needs the new state and wait
  // hint.
  if (const LSTATUS error = scm.QueryStatus(service, &status); error != ERROR_SUCCESS) {
    return error;
  }
  return wait.UntilStopped(service, status);
}

}  // namespace korvane::applet
