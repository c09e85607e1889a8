// The loop of the dispatcher: its start, the 1-second timer and the stop signals.
#include <chrono>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/service_module.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"
#include "stop_signals.h"

namespace korvane::dispatcher {

namespace {
constexpr std::uint32_t kTimerId = 0;
constexpr std::chrono::milliseconds kTickPeriod{1000};
}  // namespace

void CServiceModule::Run() {
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  EnterRun(loop);
  loop.Run();
  LeaveRun();
}

void CServiceModule::EnterRun(platform::EventLoop& loop) {
  loop_ = &loop;
  stopSignals_ =
      std::make_unique<StopSignals>(loop, [this] { Handler(platform::SERVICE_CONTROL_STOP); });
  if (stopRequested_) loop.Quit();

  LogServiceEvent(platform::EVENTLOG_SUCCESS, kCategoryService, kEventText, "QVRService started");
  if (RunsAsService()) SetServiceStatus(platform::SERVICE_RUNNING);
  // A dispatcher that cannot serve (no configuration, a node without its client port)
  // ends the run with the failure as the exit code; a refused system type leaves the loop
  // running with an empty dispatcher.
  dispatcher_.Start();
  if (const std::uint32_t failure = dispatcher_.StartFailure(); failure != 0) {
    {
      std::lock_guard lock(statusLock_);
      status_.dwWin32ExitCode = failure;
    }
    loop.Quit();
  }
  loop.SetTimer(platform::EventLoop::kThreadTimers, kTimerId, kTickPeriod,
                [this, &loop] { dispatcher_.OnTimer(loop.clock().TickCount()); });
  dispatcher_.AttachTimer(loop, kTimerId);
}

void CServiceModule::LeaveRun() {
  dispatcher_.Stop();
  stopSignals_.reset();
  loop_ = nullptr;
}

}  // namespace korvane::dispatcher
