// Modal runs of a dialog, and window messages posted to it.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>

#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "test_dialog.h"

namespace korvane::widgets {
namespace {

using testing::FindControl;
using testing::PumpPostedEvents;
using testing::ResultOr;
using testing::ScriptedModalRunner;

TEST(DialogTest, OkChecksAndStoresTheValuesAndEndsTheRun) {
  NodeDialog dialog;
  ScriptedModalRunner runner;
  testing::RecordingMessageBoxes boxes;
  // The step is only queued here; it runs inside DoModal() below, when the dialog is already
  // loaded and shown.
  runner.Then([](Dialog& shown) {
    auto& node = static_cast<NodeDialog&>(shown);
    EXPECT_EQ(node.Edit(NodeDialog::kPort).text(), "8001") << "initialised before the run";
    // 80 is below the lowest port of 1024, so OK raises a prompt and the run goes on.
    node.Edit(NodeDialog::kPort).setText("80");
    QTest::mouseClick(FindControl<QPushButton>(node, IDOK), Qt::LeftButton);
    EXPECT_FALSE(node.IsEnding()) << "a failed check keeps the dialog open";
    node.Edit(NodeDialog::kPort).setText("9000");
    // Return in an edit control has to work like a click on OK, so this second try covers the
    // keyboard path.
    QTest::keyClick(&node.Edit(NodeDialog::kPort), Qt::Key_Return);
    // Had the dialog not ended, -1 would come back and the comparison with IDOK would fail.
    return ResultOr(node, -1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.port, 9000u);
  // The one box belongs to the attempt with 80; 9000 passes without a prompt.
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogTest, CancelAndEscapeEndWithoutStoring) {
  NodeDialog dialog;
  ScriptedModalRunner runner;
  // The same dialog runs twice, which also shows that it can be opened again after a cancelled
  // run.
  for (const bool escape : {false, true}) {
    runner.Then([escape](Dialog& shown) {
      auto& node = static_cast<NodeDialog&>(shown);
      node.Edit(NodeDialog::kNodeId).setText("99");
      if (escape) {
        QTest::keyClick(&node, Qt::Key_Escape);
      } else {
        QTest::mouseClick(FindControl<QPushButton>(node, IDCANCEL), Qt::LeftButton);
      }
      return ResultOr(node, -1);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "escape " << escape;
    // The 99 typed in the step must not reach the member, which keeps its starting value of 7.
    EXPECT_EQ(dialog.nodeId, 7u);
  }
}

TEST(DialogTest, TheRealRunnerRunsTheDialogsOwnEventLoop) {
  NodeDialog dialog;
  // No scripted runner is set up here, so DoModal() blocks in a real event loop. The timer is
  // started first and fires once that loop runs; otherwise nobody would press OK and the test
  // would hang.
  QTimer::singleShot(0, &dialog, [&dialog] {
    dialog.Edit(NodeDialog::kPort).setText("9000");
    QTest::mouseClick(FindControl<QPushButton>(dialog, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.port, 9000u);
}

TEST(DialogTest, ADialogEndedWhileInitialisingIsNeverShown) {
  NodeDialog dialog;
  dialog.endWhileInitialising = true;
  ScriptedModalRunner runner;
  // The result is 0, neither IDOK nor IDCANCEL, and the runner is not asked at all; with its empty
  // queue it would have reported a failure.
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_EQ(runner.runs(), 0);
}

// Counts its living instances, so the tests can tell at each point whether a payload still exists
// or has been freed.
struct Counted {
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() { --alive; }
  int value;
  static inline int alive = 0;
};

class Receiver : public Dialog {
 public:
  std::vector<unsigned> messages;
  std::vector<int> values;
  bool takePayload = true;

 protected:
  bool PreTranslateMessage(WindowMessageEvent& message) override {
    messages.push_back(message.message());
    if (!takePayload) return true;
    // Asking for the wrong type must return null and leave the payload in the event, or the
    // correct request in the next line would find nothing.
    EXPECT_EQ(message.TakePayload<int>(), nullptr) << "a payload of another type";
    if (auto payload = message.TakePayload<Counted>()) values.push_back(payload->value);
    return true;
  }
};

TEST(WindowMessageTest, TheReceiverOwnsThePayloadAndNothingLeaks) {
  auto receiver = std::make_unique<Receiver>();
  // The guarded pointer becomes null when the receiver is destroyed, which is how the last post
  // below notices that its target is gone.
  QPointer<QObject> target = receiver.get();
  EXPECT_TRUE(PostWindowMessage(target, WM_INSERT_NODE, std::make_unique<Counted>(3074)));
  // A message without a payload: it is recorded in messages but adds nothing to values.
  EXPECT_TRUE(PostWindowMessage(target, WM_APPLET_REFILL));
  EXPECT_EQ(Counted::alive, 1) << "on its way";
  PumpPostedEvents();
  EXPECT_EQ(receiver->messages, (std::vector<unsigned>{WM_INSERT_NODE, WM_APPLET_REFILL}));
  EXPECT_EQ(receiver->values, std::vector<int>{3074});
  EXPECT_EQ(Counted::alive, 0) << "taken over and freed by the receiver";

  // From now on the receiver handles the message but leaves the payload in the event, which must
  // then free it.
  receiver->takePayload = false;
  EXPECT_TRUE(PostWindowMessage(target, WM_INSERT_LINE, std::make_unique<Counted>(1)));
  PumpPostedEvents();
  EXPECT_EQ(Counted::alive, 0) << "a payload nobody took goes with the event";

  EXPECT_TRUE(PostWindowMessage(target, WM_INSERT_LINE, std::make_unique<Counted>(2)));
  // Qt discards the events still posted to an object when that object is destroyed, and the
  // payload has to go with them.
  receiver.reset();
  EXPECT_EQ(Counted::alive, 0) << "pending for a receiver that was destroyed";
  EXPECT_EQ(target, nullptr);
  // The refused post has already taken the payload from the caller, so it must free it itself.
  EXPECT_FALSE(PostWindowMessage(target, WM_INSERT_LINE, std::make_unique<Counted>(3)));
  EXPECT_EQ(Counted::alive, 0) << "posting to a target that is gone frees the payload";
}

}  // namespace
}  // namespace korvane::widgets
