// Runs each modal dialog of a test with the next step the test queued. The step gets the
// dialog initialised and shown, acts on it with QtTest input (the dialog may end itself
// meanwhile) and returns the run's result. A run the test did not expect fails the test
// and ends with IDCANCEL.
//
// Every run also checks where the dialog stands: transient for the window that opened it
// (the dialog the runner runs now, else the dialog's parent window) and topmost when that
// window is; RecordingMessageBoxes checks each box the same way.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "korvane/widgets/dialog.h"
#include "korvane/widgets/modal_runner.h"

namespace korvane::testing {

class ScriptedModalRunner final : public widgets::ModalRunner {
 public:
  using Step = std::function<int(widgets::Dialog&)>;

  ScriptedModalRunner() : scoped_(*this) {}
  ~ScriptedModalRunner() override;

  void Then(Step step) { steps_.push_back(std::move(step)); }
  int runs() const { return runs_; }

  int Run(widgets::Dialog& dialog) override;

  // The innermost dialog a runner runs now, the opener of what opens meanwhile; else null.
  static QWidget* Running();

 private:
  std::deque<Step> steps_;
  int runs_ = 0;
  widgets::Seam<widgets::ModalRunner>::Scoped scoped_;
};

// Delivers the posted events and whatever they post in turn.
void PumpPostedEvents();

// The result the dialog ended with, or `otherwise` when it has not ended: what a step
// returns after acting.
int ResultOr(const widgets::Dialog& dialog, int otherwise);

}  // namespace korvane::testing
