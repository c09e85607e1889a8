// A fresh state object of the provider in use while the scope lives (a test case's), and the
// load-time one again after it: ScopedState<CoreState, &InstallCoreState>. Made and
// installed before the case starts a provider thread, removed after its threads ended.
#pragma once

#include <memory>

namespace korvane::provider {

template <typename State, void (*Install)(State*)>
class ScopedState {
 public:
  ScopedState() { Install(state_.get()); }
  ~ScopedState() { Install(nullptr); }
  ScopedState(const ScopedState&) = delete;
  ScopedState& operator=(const ScopedState&) = delete;

  State& operator*() const { return *state_; }

 private:
  std::unique_ptr<State> state_ = std::make_unique<State>();
};

}  // namespace korvane::provider
