// The skeleton of the provider's two threads (dispatch and timer): the stop, running and
// ended events, the start, and the bounded stop. A thread that does not end within its
// release time-out is left to itself (Linux has no way to end one thread alone): its state
// is shared with it and lives on, so whatever it touches when it wakes is still there.
//
// Thread rules: Start and Release are made by one caller at a time (the line open, the
// provider shutdown); the state's members are safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "korvane/platform/manual_reset_event.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class ProviderThread {
 public:
  struct State {
    platform::ManualResetEvent stop;
    platform::ManualResetEvent running;  // set by the thread once it is ready
    platform::ManualResetEvent ended;    // set by the thread as its last step
    std::atomic<tapi::DWORD> exitCode{0};
  };
  using Body = std::function<tapi::DWORD(State&)>;
  // Called by Release right after the stop event is set, to wake the thread.
  using Wake = std::function<void(State&)>;

  // `name` is the release function's name, used in its texts and warning 2006.
  ProviderThread(std::string releaseName, std::uint16_t warningCategory);

  // Starts `body` on a new thread; false when the thread could not be created or one is
  // already started.
  bool Start(Body body);
  bool Started() const;
  // True once the running event is set, waiting at most `milliseconds` on the clock.
  bool WaitForRunning(std::uint64_t milliseconds);
  // True once the thread ended (the started one, else the last one left to itself), waiting
  // at most `milliseconds` on the clock.
  bool WaitForEnd(std::uint64_t milliseconds);
  std::optional<tapi::DWORD> ExitCode() const;

  // Sets the stop event, wakes the thread and waits up to `milliseconds` for its end; on
  // the time-out writes the WAIT_TIMEOUT text and warning 2006 and leaves it to itself.
  // Then nothing is started any more. Nothing without a started thread.
  void Release(std::uint64_t milliseconds, const Wake& wake = {});

 private:
  std::shared_ptr<State> Current() const;

  const std::string releaseName_;
  const std::uint16_t warningCategory_;
  mutable std::mutex mutex_;
  std::shared_ptr<State> state_;
  std::shared_ptr<State> leftToItself_;
  std::thread thread_;
};

}  // namespace korvane::provider
