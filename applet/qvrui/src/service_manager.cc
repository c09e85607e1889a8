/*
 * Implements the service manager interface by passing its calls on to the platform's service
 * functions. The one method with logic of its own is ActiveDependents, which reduces the list of
 * dependents to those not yet stopped. Real() hands out a single shared instance.
 */
#include "korvane/applet/service_manager.h"

namespace korvane::applet {
namespace {

class PlatformServiceManager final : public ServiceManager {
 public:
  bool Connect() override { return true; }  // the service records are always at hand

  bool Exists(std::string_view service) override { return platform::IsServiceInstalled(service); }

  platform::LSTATUS QueryStatus(std::string_view service,
                                platform::ServiceStatus* status) override {
    return platform::QueryServiceStatus(service, status);
  }

  platform::LSTATUS Stop(std::string_view service) override {
    // The call needs somewhere to put a status, but it is not passed on; StopServiceAndDependents
    // queries the state itself afterwards.
    platform::ServiceStatus status;
    return platform::ControlService(service, platform::SERVICE_CONTROL_STOP, &status);
  }

  platform::LSTATUS ActiveDependents(std::string_view service,
                                     std::vector<std::string>* names) override {
    std::vector<std::string> all;
    // On an error the caller's list is left as it was, because it is cleared only after this
    // succeeds.
    if (const platform::LSTATUS error = platform::EnumDependentServices(service, &all);
        error != platform::ERROR_SUCCESS) {
      return error;
    }
    names->clear();
    for (std::string& name : all) {
      platform::ServiceStatus status;
      // A service that is still starting or stopping counts as active. One whose status cannot be
      // read is left out, without failing the call.
      if (platform::QueryServiceStatus(name, &status) == platform::ERROR_SUCCESS &&
          status.dwCurrentState != platform::SERVICE_STOPPED) {
        names->push_back(std::move(name));
      }
    }
    return platform::ERROR_SUCCESS;
  }

  platform::LSTATUS Start(std::string_view service) override {
    return platform::StartService(service);
  }
};

}  // namespace

ServiceManager& ServiceManager::Real() {
  // Created at the first call; later calls get the same object.
  static PlatformServiceManager manager;
  return manager;
}

}  // namespace korvane::applet
