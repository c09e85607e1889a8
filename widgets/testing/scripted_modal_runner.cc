#include "korvane/ui_testing/scripted_modal_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace korvane::testing {

ScriptedModalRunner::~ScriptedModalRunner() {
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " modal runs were expected but never came";
}

int ScriptedModalRunner::Run(widgets::Dialog& dialog) {
  ++runs_;
  if (steps_.empty()) {
    ADD_FAILURE() << "an unexpected modal run of \"" << dialog.windowTitle().toStdString() << '"';
    return widgets::IDCANCEL;
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  dialog.show();
  PumpPostedEvents();
  const int result = step(dialog);
  PumpPostedEvents();
  return result;
}

void PumpPostedEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

int ResultOr(const widgets::Dialog& dialog, int otherwise) {
  return dialog.IsEnding() ? dialog.result() : otherwise;
}

}  // namespace korvane::testing
