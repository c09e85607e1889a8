/*
 * Runs the service's side of the control protocol inside the service process. The dispatcher runs
 * the service main on a second thread and reads controls from the FIFO on the calling one, until
 * the main returns and a quit value wakes the loop. A handler can be registered only while a
 * dispatcher runs, and its handle dies when the dispatcher returns.
 */
#include "korvane/platform/service_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "korvane/platform/last_error.h"
#include "service_files.h"

namespace korvane::platform {

struct ServiceStatusHandle {
  std::string name;
  ServiceHandlerFunction handler;
};

namespace {

// Guards dispatcher_name and registered, which the dispatcher, the service main and handlers reach
// from different threads.
std::mutex host_mutex;
std::string dispatcher_name;
ServiceStatusHandle* registered = nullptr;

void WakeDispatcher(int fd) {
  std::uint32_t quit = kQuitDispatcherControl;
  ssize_t ignored = ::write(fd, &quit, sizeof quit);
  (void)ignored;
}

}  // namespace

LSTATUS StartServiceCtrlDispatcher(std::string_view name, ServiceMainFunction service_main) {
  const char* started_as = std::getenv(kServiceNameVariable);
  if (started_as == nullptr || name != started_as || !IsValidServiceName(name)) {
    return ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
  }
  // Opening for both directions does not wait for a writer, and the read sees no end of file
  // between two senders. WakeDispatcher also writes through this descriptor.
  int fifo = ::open(ControlFifoOf(name).c_str(), O_RDWR | O_CLOEXEC);
  if (fifo < 0) return ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
  {
    std::lock_guard lock(host_mutex);
    dispatcher_name = name;
  }
  // Capturing by reference holds because the thread is joined before this function returns.
  std::thread main_thread([&] {
    service_main({std::string(name)});
    WakeDispatcher(fifo);
  });
  for (;;) {
    std::uint32_t control = 0;
    ssize_t got = ::read(fifo, &control, sizeof control);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof control) || control == kQuitDispatcherControl) break;
    ServiceHandlerFunction handler;
    {
      std::lock_guard lock(host_mutex);
      // The handler is copied and called without the lock, so it may itself call
      // RegisterServiceCtrlHandler. A control that arrives before any registration is dropped.
      if (registered != nullptr) handler = registered->handler;
    }
    if (handler) handler(control);
  }
  main_thread.join();
  ::close(fifo);
  std::lock_guard lock(host_mutex);
  dispatcher_name.clear();
  delete registered;
  registered = nullptr;
  return ERROR_SUCCESS;
}

ServiceStatusHandle* RegisterServiceCtrlHandler(std::string_view name,
                                                ServiceHandlerFunction handler) {
  std::lock_guard lock(host_mutex);
  if (dispatcher_name.empty() || name != dispatcher_name) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  // A second registration replaces the handler but keeps the same handle, so earlier copies of the
  // pointer stay valid.
  if (registered == nullptr) registered = new ServiceStatusHandle{std::string(name), {}};
  registered->handler = std::move(handler);
  return registered;
}

bool SetServiceStatus(ServiceStatusHandle* handle, const ServiceStatus& status) {
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  ServiceStatus report = status;
  report.dwProcessId = static_cast<std::uint32_t>(::getpid());
  LSTATUS result = WriteStatusFile(handle->name, report);
  if (result != ERROR_SUCCESS) SetLastError(static_cast<std::uint32_t>(result));
  return result == ERROR_SUCCESS;
}

}  // namespace korvane::platform
