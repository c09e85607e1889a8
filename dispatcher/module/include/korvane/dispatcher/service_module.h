// CServiceModule: the dispatcher's executable around the dispatcher object. It registers
// the program (application id, event source), installs it as a service of the platform's
// service layer and removes it again, and runs it, as that service or as a plain process
// (the foreground daemon), on one event loop with the 1-second timer that ticks the
// dispatcher object.
//
// A stop comes from the service layer's stop control or from SIGTERM or SIGINT, in both
// modes: it reports STOP_PENDING (as a service) and ends the loop, after which the
// dispatcher object stops its nodes on the loop thread.
//
// Thread rules: Run and its halves run on the loop thread; Handler runs on the service
// layer's control thread and only reports and posts; the status record is locked.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/hresult.h"
#include "korvane/platform/service.h"
#include "korvane/platform/service_host.h"

namespace korvane::platform {
class EventLoop;
}

namespace korvane::dispatcher {

class CQVRProxy;

class CServiceModule {
 public:
  // `dispatcher` outlives the module.
  explicit CServiceModule(CQVRProxy& dispatcher);
  ~CServiceModule();
  CServiceModule(const CServiceModule&) = delete;
  CServiceModule& operator=(const CServiceModule&) = delete;

  // The program's work for its command line (see service_switch.h): a switch's result, or
  // the run's exit code; the registry error when the application id cannot be opened.
  std::uint32_t Main(std::string_view commandLine);

  // Registers the application id and the event source, removing an installed service;
  // with `service` also marks the id as a local service and installs and starts it.
  platform::HRESULT RegisterServer(bool service);
  // Removes the dispatcher's registry values, the application id and the service: 0.
  platform::HRESULT UnregisterServer();
  // Failures are written to standard error.
  bool Install();
  bool Uninstall();
  bool IsInstalled() const;

  // The service main and the control handler that the service layer calls.
  void ServiceMain(const std::vector<std::string>& arguments);
  void Handler(std::uint32_t control);

  // The loop of the calling thread until a stop: EnterRun, the loop, LeaveRun.
  void Run();
  // Everything before the loop: the stop signals, the start entry, RUNNING (as a
  // service), the dispatcher's start and its timer. `loop` must outlive LeaveRun.
  void EnterRun(platform::EventLoop& loop);
  // Everything after the loop: the dispatcher's stop and the end of the stop signals.
  void LeaveRun();

  // Stores the state and reports the status record (as a service).
  void SetServiceStatus(std::uint32_t state);
  platform::ServiceStatus Status() const;
  bool RunsAsService() const { return runsAsService_.load(); }

 private:
  class StopSignals;

  void RequestStop();
  std::uint32_t RunAsPlainProcess();

  CQVRProxy& dispatcher_;
  mutable std::mutex statusLock_;
  platform::ServiceStatus status_;
  platform::ServiceStatusHandle* statusHandle_ = nullptr;
  std::atomic<bool> runsAsService_{false};
  std::atomic<platform::EventLoop*> loop_{nullptr};
  std::atomic<bool> stopRequested_{false};
  std::unique_ptr<StopSignals> stopSignals_;
};

}  // namespace korvane::dispatcher
