// A test service: reports its states, runs an event loop until its handler is
// told to stop, and records the arguments it was started with. Started with the
// argument "report-from-two-threads" it first reports RUNNING many times from two
// threads at once and records how many of those reports failed.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/service_host.h"

using namespace korvane::platform;

namespace {

constexpr const char* kName = "KorvaneTestService";
EventLoop* service_loop = nullptr;
ServiceStatusHandle* status_handle = nullptr;
std::vector<std::string> program_arguments;

bool Report(std::uint32_t state, std::uint32_t accepted) {
  ServiceStatus status;
  status.dwCurrentState = state;
  status.dwControlsAccepted = accepted;
  return SetServiceStatus(status_handle, status);
}

void ReportFromTwoThreads() {
  std::atomic<int> failures{0};
  auto reporter = [&failures] {
    for (int i = 0; i < 50; ++i) {
      if (!Report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP)) ++failures;
    }
  };
  std::thread first(reporter);
  std::thread second(reporter);
  first.join();
  second.join();
  std::ofstream(RootDirectory() / "test-service-report-failures") << failures.load() << "\n";
}

void Handler(std::uint32_t control) {
  std::ofstream(RootDirectory() / "test-service-controls", std::ios::app) << control << "\n";
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    Report(SERVICE_STOP_PENDING, 0);
    service_loop->Quit();
  }
}

void ServiceMain(const std::vector<std::string>& arguments) {
  status_handle = RegisterServiceCtrlHandler(kName, Handler);
  if (status_handle == nullptr) return;
  Report(SERVICE_START_PENDING, 0);
  std::ofstream args(RootDirectory() / "test-service-args");
  args << arguments.at(0) << "\n";
  for (const std::string& argument : program_arguments) args << "[" << argument << "]\n";
  args.close();
  EventLoop loop;
  service_loop = &loop;
  Report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN);
  if (std::find(program_arguments.begin(), program_arguments.end(), "report-from-two-threads") !=
      program_arguments.end()) {
    ReportFromTwoThreads();
  }
  loop.Run();
  Report(SERVICE_STOPPED, 0);
}

}  // namespace

int main(int argc, char** argv) {
  program_arguments.assign(argv + 1, argv + argc);
  if (StartServiceCtrlDispatcher(kName, ServiceMain) != ERROR_SUCCESS) return 2;  // plain process
  return 0;
}
