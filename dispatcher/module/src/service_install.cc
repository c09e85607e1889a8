// The service record of the dispatcher in the platform's service layer.
#include <chrono>
#include <iostream>

#include "executable_path.h"
#include "korvane/dispatcher/service_identity.h"
#include "korvane/dispatcher/service_module.h"
#include "korvane/platform/service.h"

namespace korvane::dispatcher {

namespace {

// How long removal waits for a running service to stop.
constexpr std::chrono::milliseconds kStopWait{3000};

// What was a message box with the service name as its caption.
void Complain(const char* text) { std::cerr << kServiceName << ": " << text << std::endl; }

}  // namespace

bool CServiceModule::IsInstalled() const { return platform::IsServiceInstalled(kServiceName); }

bool CServiceModule::Install() {
  if (IsInstalled()) return true;
  platform::ServiceConfig config;
  config.name = kServiceName;
  config.display_name = kServiceName;
  config.image_path = ExecutablePath().string();
  config.start_type = platform::SERVICE_AUTO_START;
  config.description = kServiceDescription;
  if (platform::InstallService(config) != platform::ERROR_SUCCESS) {
    Complain("Couldn't create service");
    return false;
  }
  // Whether it starts shows in its status, not here.
  platform::StartService(kServiceName);
  return true;
}

bool CServiceModule::Uninstall() {
  if (!IsInstalled()) return true;
  platform::ServiceStatus status;
  platform::StopService(kServiceName, kStopWait, &status);
  if (platform::DeleteService(kServiceName) != platform::ERROR_SUCCESS) {
    Complain("Couldn't delete service");
    return false;
  }
  return true;
}

}  // namespace korvane::dispatcher
