/*
 * Runs modal dialogs in tests without a user: each run takes the next queued step, shows the
 * dialog, checks who owns it and lets the step operate it and supply the result. The running
 * dialogs are kept on a shared stack, so a nested dialog or message box can be compared with the
 * one that opened it. A run without a step fails the test, and so do steps left over when the
 * runner is destroyed.
 */
#include "korvane/ui_testing/scripted_modal_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "korvane/ui_testing/ui_answerers.h"

namespace korvane::testing {
namespace {

// A stack, because a step can open a further dialog. The pointers are guarded, so a dialog
// destroyed during its run reads as null and Running() passes over it.
std::vector<QPointer<QWidget>>& RunningDialogs() {
  static std::vector<QPointer<QWidget>> running;
  return running;
}

}  // namespace

QWidget* ScriptedModalRunner::Running() {
  for (auto it = RunningDialogs().rbegin(); it != RunningDialogs().rend(); ++it) {
    if (!it->isNull()) return it->data();
  }
  return nullptr;
}

ScriptedModalRunner::~ScriptedModalRunner() {
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " modal runs were expected but never came";
}

int ScriptedModalRunner::Run(widgets::Dialog& dialog) {
  ++runs_;
  if (steps_.empty()) {
    ADD_FAILURE() << "an unexpected modal run of \"" << dialog.windowTitle().toStdString() << '"';
    return widgets::IDCANCEL;
  }
  // The step leaves the queue before it is called, so a dialog opened from inside it gets the
  // following step.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  dialog.show();
  // Asked before this dialog is pushed; afterwards Running() would name the dialog as its own
  // opener.
  QWidget* opener = Running();
  if (opener == nullptr && dialog.parentWidget() != nullptr) opener = dialog.parentWidget();
  ExpectOwnedBy(dialog, opener, dialog.windowTitle());
  RunningDialogs().emplace_back(&dialog);
  PumpPostedEvents();
  const int result = step(dialog);
  PumpPostedEvents();
  RunningDialogs().pop_back();
  return result;
}

void PumpPostedEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

int ResultOr(const widgets::Dialog& dialog, int otherwise) {
  // The fallback lets a step report that the dialog is still open, for instance with -1, which
  // differs from the button results.
  return dialog.IsEnding() ? dialog.result() : otherwise;
}

}  // namespace korvane::testing
