/*
 * Runs one body on its own thread and ends it within a bounded time. Start shares a State with the
 * thread, the waits work on a copy of that pointer outside the mutex, and Release takes the State
 * out, signals stop and then joins or detaches.
 */
#include "provider_thread.h"

#include <system_error>
#include <utility>

#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/link_text.h"

namespace korvane::provider {

ProviderThread::ProviderThread(std::string releaseName, std::uint16_t warningCategory)
    : releaseName_(std::move(releaseName)), warningCategory_(warningCategory) {}

bool ProviderThread::Start(Body body) {
  std::lock_guard guard(mutex_);
  if (state_) return false;
  auto state = std::make_shared<State>();
  try {
    thread_ = std::thread([state, body = std::move(body)] {
      // The exit code is stored before ended is set, so ExitCode never returns a code that is not
      // final.
      state->exitCode = body(*state);
      state->ended.Set();
    });
  } catch (const std::system_error&) {
    return false;
  }
  // Set only once the thread exists: after a failed creation Start can be tried again.
  state_ = std::move(state);
  return true;
}

bool ProviderThread::Started() const { return Current() != nullptr; }

std::shared_ptr<ProviderThread::State> ProviderThread::Current() const {
  std::lock_guard guard(mutex_);
  return state_;
}

bool ProviderThread::WaitForRunning(std::uint64_t milliseconds) {
  std::shared_ptr<State> state = Current();
  return state && WaitForEventOnClock(state->running, milliseconds);
}

bool ProviderThread::WaitForEnd(std::uint64_t milliseconds) {
  std::shared_ptr<State> state = Current();
  if (!state) {
    std::lock_guard guard(mutex_);
    state = leftToItself_;
  }
  return state && WaitForEventOnClock(state->ended, milliseconds);
}

std::optional<tapi::DWORD> ProviderThread::ExitCode() const {
  std::shared_ptr<State> state = Current();
  if (!state || !state->ended.IsSet()) return std::nullopt;
  return state->exitCode.load();
}

void ProviderThread::Release(std::uint64_t milliseconds, const Wake& wake) {
  std::shared_ptr<State> state;
  std::thread thread;
  {
    std::lock_guard guard(mutex_);
    // Both are moved out under the lock, so a second Release finds nothing and the wait below does
    // not block other callers.
    state = std::move(state_);
    thread = std::move(thread_);
  }
  if (!state) return;
  state->stop.Set();
  if (wake) wake(*state);
  if (WaitForEventOnClock(state->ended, milliseconds)) {
    thread.join();
    return;
  }
  TspOutputDebugString("\n\nXelt_3rd.TSP: " + releaseName_ +
                       ", WaitForSingleObject, WAIT_TIMEOUT\n\n");
  PlainEvent(kWarningEvent, warningCategory_, 2006, releaseName_);
  // Destroying a joinable std::thread would terminate the process.
  thread.detach();
  std::lock_guard guard(mutex_);
  leftToItself_ = std::move(state);
}

}  // namespace korvane::provider
