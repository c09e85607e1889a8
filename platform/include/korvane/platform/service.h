// Service control: service records, starting and stopping service processes,
// and the status they report.
//
// A service record lives in the registry under
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\<name> (DisplayName,
// ImagePath, Arguments, Start, DependOnService, Description, Type). A service
// name is letters, digits, '.', '_' and '-' (ERROR_INVALID_NAME otherwise).
//
// StartService spawns the image detached (own session, no controlling
// terminal, stdin from /dev/null) with an argv array -- never through a shell
// -- and KORVANE_SERVICE_NAME=<name> in its environment. The service process
// reports its states into WindowsDirectory()/services/<name>.status; stop and
// other controls reach it through the owner-only FIFO <name>.control beside
// it (see service_host.h). A service whose process has gone counts as stopped.
//
// Thread rules: every function is safe from any thread and any process.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/hresult.h"

namespace korvane::platform {

inline constexpr std::uint32_t SERVICE_WIN32_OWN_PROCESS = 0x10;

inline constexpr std::uint32_t SERVICE_STOPPED = 1;
inline constexpr std::uint32_t SERVICE_START_PENDING = 2;
inline constexpr std::uint32_t SERVICE_STOP_PENDING = 3;
inline constexpr std::uint32_t SERVICE_RUNNING = 4;

inline constexpr std::uint32_t SERVICE_CONTROL_STOP = 1;
inline constexpr std::uint32_t SERVICE_CONTROL_PAUSE = 2;
inline constexpr std::uint32_t SERVICE_CONTROL_CONTINUE = 3;
inline constexpr std::uint32_t SERVICE_CONTROL_INTERROGATE = 4;
inline constexpr std::uint32_t SERVICE_CONTROL_SHUTDOWN = 5;

inline constexpr std::uint32_t SERVICE_ACCEPT_STOP = 0x1;
inline constexpr std::uint32_t SERVICE_ACCEPT_SHUTDOWN = 0x4;

inline constexpr std::uint32_t SERVICE_AUTO_START = 2;
inline constexpr std::uint32_t SERVICE_DEMAND_START = 3;
inline constexpr std::uint32_t SERVICE_DISABLED = 4;

inline constexpr std::string_view kServicesKey = "SYSTEM\\CurrentControlSet\\Services";

struct ServiceStatus {
  std::uint32_t dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  std::uint32_t dwCurrentState = SERVICE_STOPPED;
  std::uint32_t dwControlsAccepted = 0;
  std::uint32_t dwWin32ExitCode = 0;
  std::uint32_t dwServiceSpecificExitCode = 0;
  std::uint32_t dwCheckPoint = 0;
  std::uint32_t dwWaitHint = 0;
  std::uint32_t dwProcessId = 0;  // of the service process; 0 when stopped
};

struct ServiceConfig {
  std::string name;
  std::string display_name;
  std::string image_path;              // absolute path of the executable
  std::vector<std::string> arguments;  // argv[1..] of every start
  std::uint32_t start_type = SERVICE_DEMAND_START;
  std::vector<std::string> dependencies;
  std::string description;
};

// ERROR_SERVICE_EXISTS when a record of that name exists.
LSTATUS InstallService(const ServiceConfig& config);
// Removes the record; ERROR_SERVICE_DOES_NOT_EXIST when there is none.
LSTATUS DeleteService(std::string_view name);
bool IsServiceInstalled(std::string_view name);
LSTATUS QueryServiceConfig(std::string_view name, ServiceConfig* config);
LSTATUS ChangeServiceDescription(std::string_view name, std::string_view description);
// Names of the installed services whose dependencies name this one.
LSTATUS EnumDependentServices(std::string_view name, std::vector<std::string>* dependents);

// ERROR_SERVICE_ALREADY_RUNNING, ERROR_SERVICE_DISABLED, or the error of
// starting the image (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...).
// `extra_arguments` follow the record's arguments.
LSTATUS StartService(std::string_view name, const std::vector<std::string>& extra_arguments = {});
LSTATUS QueryServiceStatus(std::string_view name, ServiceStatus* status);
// Delivers the control to the service process's handler and returns the
// status as it stands: ERROR_SERVICE_NOT_ACTIVE when stopped,
// ERROR_SERVICE_CANNOT_ACCEPT_CTRL for a stop it does not accept (yet).
LSTATUS ControlService(std::string_view name, std::uint32_t control, ServiceStatus* status);
// A stop control, then waits up to `timeout` for SERVICE_STOPPED
// (ERROR_SERVICE_REQUEST_TIMEOUT when it does not come).
LSTATUS StopService(std::string_view name, std::chrono::milliseconds timeout,
                    ServiceStatus* status);

}  // namespace korvane::platform
