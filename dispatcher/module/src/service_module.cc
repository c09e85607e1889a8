// The program's entry work, the service main and the control handler.
#include "korvane/dispatcher/service_module.h"

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/service_event_echo.h"
#include "korvane/dispatcher/service_identity.h"
#include "korvane/dispatcher/service_switch.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/registry.h"
#include "stop_signals.h"

namespace korvane::dispatcher {

namespace {

using platform::EVENTLOG_ERROR_TYPE;
using platform::EVENTLOG_SUCCESS;

void LogStopped() {
  LogServiceEvent(EVENTLOG_SUCCESS, kCategoryService, kEventStopped, "Service stopped");
}

}  // namespace

CServiceModule::CServiceModule(CQVRProxy& dispatcher) : dispatcher_(dispatcher) {
  status_.dwServiceType = platform::SERVICE_WIN32_OWN_PROCESS;
  status_.dwCurrentState = platform::SERVICE_STOPPED;
  status_.dwControlsAccepted = platform::SERVICE_ACCEPT_STOP;
}

// Defined here, where stop_signals.h is included, because the unique_ptr member needs the complete
// StopSignals type to delete it.
CServiceModule::~CServiceModule() = default;

std::uint32_t CServiceModule::Main(std::string_view commandLine) {
  // The switches return before the application id is opened, so registration also works where that
  // id does not exist yet.
  switch (FindServiceSwitch(commandLine)) {
    case ServiceSwitch::kUnregServer:
      return static_cast<std::uint32_t>(UnregisterServer());
    case ServiceSwitch::kRegServer:
      return static_cast<std::uint32_t>(RegisterServer(false));
    case ServiceSwitch::kService:
      return static_cast<std::uint32_t>(RegisterServer(true));
    case ServiceSwitch::kRun:
      break;
  }
  // A missing key ends Main with the registry error, 2, for which ExitStatusOf prints the hint to
  // register.
  platform::RegKey appIds;
  platform::RegKey appId;
  if (platform::LSTATUS s = platform::RegKey::Open(platform::HKEY_CLASSES_ROOT, "AppID",
                                                   platform::RegAccess::Read, &appIds);
      s != platform::ERROR_SUCCESS) {
    return static_cast<std::uint32_t>(s);
  }
  if (platform::LSTATUS s = appIds.OpenSubKey(kAppId, platform::RegAccess::Read, &appId);
      s != platform::ERROR_SUCCESS) {
    return static_cast<std::uint32_t>(s);
  }
  platform::RegValue localService;
  // Set before the service main can run, since EnterRun reads this flag to decide whether to
  // report RUNNING.
  runsAsService_ = appId.QueryValue(kLocalServiceValue, &localService) == platform::ERROR_SUCCESS;
  const auto serviceMain = [this](const std::vector<std::string>& arguments) {
    ServiceMain(arguments);
  };
  if (runsAsService_ &&
      platform::StartServiceCtrlDispatcher(kServiceName, serviceMain) != platform::ERROR_SUCCESS) {
    runsAsService_ = false;  // not started by the service layer, e.g. from a console
  }
  return runsAsService_ ? Status().dwWin32ExitCode : RunAsPlainProcess();
}

std::uint32_t CServiceModule::RunAsPlainProcess() {
  // The foreground daemon: its entries also go to standard error, and it ends with the
  // stop entry a service writes, since a service manager may run it in this form.
  SetServiceEventEcho(true);
  Run();
  LogStopped();
  SetServiceEventEcho(false);
  // Holds the dispatcher's start failure if EnterRun stored one.
  return Status().dwWin32ExitCode;
}

void CServiceModule::ServiceMain(const std::vector<std::string>& /*arguments*/) {
  {
    // Only the record changes, as there is no handle to report to yet. The lock is released before
    // registration because Handler, on the control thread, takes the same non-recursive mutex.
    std::lock_guard lock(statusLock_);
    status_.dwCurrentState = platform::SERVICE_START_PENDING;
  }
  platform::ServiceStatusHandle* handle = platform::RegisterServiceCtrlHandler(
      kServiceName, [this](std::uint32_t control) { Handler(control); });
  if (handle == nullptr) {
    LogServiceEvent(EVENTLOG_ERROR_TYPE, kCategoryNeedAttention, kEventFailure,
                    "Handler not installed");
    return;
  }
  {
    std::lock_guard lock(statusLock_);
    statusHandle_ = handle;
    status_.dwWin32ExitCode = 0;
    status_.dwCheckPoint = 0;
    status_.dwWaitHint = 0;
  }
  SetServiceStatus(platform::SERVICE_START_PENDING);
  // Returns after LeaveRun has stopped the dispatcher, so STOPPED is not reported while it is
  // still shutting down.
  Run();
  SetServiceStatus(platform::SERVICE_STOPPED);
  {
    // The handle ends with the service layer's dispatcher.
    std::lock_guard lock(statusLock_);
    statusHandle_ = nullptr;
  }
  LogStopped();
}

// Stop signals arrive here too, through the callback set in EnterRun; in a plain run the handle is
// null, so the state is stored but not reported.
void CServiceModule::Handler(std::uint32_t control) {
  switch (control) {
    case platform::SERVICE_CONTROL_STOP:
      // Pending is reported before the loop is told to quit; the other way round, the loop thread
      // could report STOPPED first and this would overwrite it.
      SetServiceStatus(platform::SERVICE_STOP_PENDING);
      RequestStop();
      break;
    case platform::SERVICE_CONTROL_PAUSE:
    case platform::SERVICE_CONTROL_CONTINUE:
    case platform::SERVICE_CONTROL_INTERROGATE:
    case platform::SERVICE_CONTROL_SHUTDOWN:
      break;
    default:
      LogServiceEvent(EVENTLOG_ERROR_TYPE, kCategoryNeedAttention, kEventFailure,
                      "Wrong service-request");
      break;
  }
}

void CServiceModule::RequestStop() {
  // A stop before the loop exists is kept: EnterRun ends the loop at once.
  stopRequested_ = true;
  // The flag is stored before loop_ is read, while EnterRun stores loop_ before it reads the flag,
  // so at least one side sees the other and quits the loop.
  if (platform::EventLoop* loop = loop_.load()) loop->Quit();
}

void CServiceModule::SetServiceStatus(std::uint32_t state) {
  // Held across the report, so reports go out in the order the states were stored and ServiceMain
  // cannot clear the handle between the check and its use.
  std::lock_guard lock(statusLock_);
  status_.dwCurrentState = state;
  if (statusHandle_ != nullptr) platform::SetServiceStatus(statusHandle_, status_);
}

platform::ServiceStatus CServiceModule::Status() const {
  std::lock_guard lock(statusLock_);
  return status_;
}

}  // namespace korvane::dispatcher
