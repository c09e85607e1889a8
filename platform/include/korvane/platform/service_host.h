// The service-process side: runs the service main, carries its reported
// states to the controller and delivers controls to its handler.
//
// StartServiceCtrlDispatcher blocks: it runs `service_main` on a thread of its
// own and delivers controls on the calling thread until the service main has
// returned. It fails at once with ERROR_FAILED_SERVICE_CONTROLLER_CONNECT when
// the process was not started by the service layer for that name; the program
// then runs as a plain process.
//
// Thread rules: the handler runs on the dispatcher thread, one control at a
// time; SetServiceStatus may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/service.h"

namespace korvane::platform {

using ServiceMainFunction = std::function<void(const std::vector<std::string>& arguments)>;
using ServiceHandlerFunction = std::function<void(std::uint32_t control)>;

struct ServiceStatusHandle;

LSTATUS StartServiceCtrlDispatcher(std::string_view name, ServiceMainFunction service_main);
// Null (last error ERROR_SERVICE_DOES_NOT_EXIST) for another name than the
// dispatcher's or outside a dispatcher.
ServiceStatusHandle* RegisterServiceCtrlHandler(std::string_view name,
                                                ServiceHandlerFunction handler);
bool SetServiceStatus(ServiceStatusHandle* handle, const ServiceStatus& status);

}  // namespace korvane::platform
