// The service control manager as the applet uses it, through a seam: the real one is the
// platform's service layer; tests put in one that plays services which stop late or never.
// User-interface thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/hresult.h"
#include "korvane/platform/service.h"
#include "korvane/widgets/seam.h"

namespace korvane::applet {

class ServiceManager {
 public:
  virtual ~ServiceManager() = default;

  // The manager can be reached (opening it on Windows).
  virtual bool Connect() = 0;
  // The service exists (opening it).
  virtual bool Exists(std::string_view service) = 0;
  virtual platform::LSTATUS QueryStatus(std::string_view service,
                                        platform::ServiceStatus* status) = 0;
  // Sends the stop control and returns at once.
  virtual platform::LSTATUS Stop(std::string_view service) = 0;
  // The services depending on this one that are not stopped, in enumeration order.
  virtual platform::LSTATUS ActiveDependents(std::string_view service,
                                             std::vector<std::string>* names) = 0;
  virtual platform::LSTATUS Start(std::string_view service) = 0;

  static ServiceManager& Real();
};

inline ServiceManager& CurrentServiceManager() { return widgets::Seam<ServiceManager>::Get(); }

}  // namespace korvane::applet
