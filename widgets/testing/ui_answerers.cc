/*
 * Answers message boxes and file dialogs in tests and records what was asked. For a message box
 * the real widget is built, its placement is noted and its owner is checked, and then the next
 * queued answer is returned. The expected owner is the dialog now running under the scripted
 * runner or, failing that, the owner named in the request. The same ownership check serves the
 * scripted runner for its dialogs.
 */
#include "korvane/ui_testing/ui_answerers.h"

#include <QApplication>
#include <QWindow>

#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/widgets/message_box_widget.h"

namespace korvane::testing {

Placement PlacementOf(QWidget& window) {
  Placement placement;
  placement.topmost = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  // A widget has no window handle until its native window is created; until then the placement
  // shows no owner.
  const QWindow* handle = window.windowHandle();
  const QWindow* parent = handle != nullptr ? handle->transientParent() : nullptr;
  if (parent == nullptr) return placement;
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (candidate->windowHandle() == parent) placement.transientFor = candidate;
  }
  return placement;
}

void ExpectOwnedBy(QWidget& window, QWidget* opener, const QString& what) {
  if (opener == nullptr) return;
  // The opener may be a child control, while windows are transient for top-level windows, so the
  // check climbs to its window first.
  QWidget* owner = opener->window();
  const Placement placement = PlacementOf(window);
  EXPECT_EQ(placement.transientFor, owner)
      << '"' << what.toStdString() << "\" is not transient for \""
      << owner->windowTitle().toStdString() << "\", which opened it";
  // The check goes one way: a topmost opener demands a topmost window, but a topmost window over
  // an ordinary opener passes.
  if (owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    EXPECT_TRUE(placement.topmost) << '"' << what.toStdString() << "\" is under its topmost opener";
  }
}

int RecordingMessageBoxes::Show(const widgets::MessageBoxRequest& request) {
  boxes_.push_back(request);
  const widgets::MessageBoxWidget box = widgets::BuildMessageBox(request);
  placements_.push_back(PlacementOf(*box.box));
  QWidget* opener = ScriptedModalRunner::Running();
  ExpectOwnedBy(*box.box, opener != nullptr ? opener : request.owner.data(), request.text);
  // With no answer queued the box acts as if its default button had been chosen.
  if (answers_.empty()) return request.DefaultId();
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<QString> RecordingFileDialogs::Run(const widgets::FileDialogRequest& request) {
  dialogs_.push_back(request);
  // Answers are read by index and stay in the list; once they are used up, each further run
  // returns no file.
  if (nextAnswer_ >= answers_.size()) return std::nullopt;
  return answers_[nextAnswer_++];
}

}  // namespace korvane::testing
