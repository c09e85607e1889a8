// Every modal run of a dialog or property sheet (Dialog::DoModal) goes through this seam.
// The real runner runs the dialog's own event loop until it ends. A test's runner gets the
// dialog built and initialised, acts on it with QtTest input, pumps posted events and
// returns the run's result (korvane/ui_testing/scripted_modal_runner.h).
#pragma once

#include "korvane/widgets/seam.h"

namespace korvane::widgets {

class Dialog;

class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // Runs the initialised dialog; returns its result.
  virtual int Run(Dialog& dialog) = 0;
  static ModalRunner& Real();
};

}  // namespace korvane::widgets
