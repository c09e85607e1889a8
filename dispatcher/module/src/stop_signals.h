// The stop signals of the dispatcher's loop.
#pragma once

#include <signal.h>

#include <asio/signal_set.hpp>
#include <functional>

#include "korvane/dispatcher/service_module.h"
#include "korvane/platform/event_loop.h"

namespace korvane::dispatcher {

// SIGTERM and SIGINT, delivered on the loop like any other event, for as long as it lives.
class CServiceModule::StopSignals {
 public:
  StopSignals(platform::EventLoop& loop, std::function<void()> onStop)
      : signals_(loop.context(), SIGTERM, SIGINT), onStop_(std::move(onStop)) {
    Wait();
  }
  ~StopSignals() {
    asio::error_code ignored;
    signals_.cancel(ignored);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void Wait() {
    signals_.async_wait([this](const asio::error_code& error, int) {
      if (error) return;  // cancelled: this object may be gone
      onStop_();
      Wait();
    });
  }

  asio::signal_set signals_;
  std::function<void()> onStop_;
};

}  // namespace korvane::dispatcher
