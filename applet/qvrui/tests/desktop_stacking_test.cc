// The applet's sheet on a real desktop (Xvfb and openbox of the test's own): the sheet
// stays on top of every window, and Insert node and the save question, opened from it,
// stand above it in the window manager's stacking, where the user can see and answer them.
// Screenshots of the whole screen show each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "applet_fixture.h"
#include "korvane/applet/page_advanced.h"
#include "korvane/applet/page_nodes.h"
#include "korvane/ui_testing/desktop_session.h"
#include "korvane/widgets/modal_runner.h"

namespace korvane::applet {
namespace {

using korvane::testing::DesktopSession;
using korvane::testing::SaveScreenScreenshot;
using korvane::testing::WaitForDesktop;
using testing::AppletTest;
using testing::Click;
using testing::Retype;

// Where `window` stands in the stacking, from the bottom; -1 while it is not managed.
int Level(const DesktopSession& desktop, QWidget& window) {
  const std::vector<unsigned long> stacking = desktop.Stacking();
  const auto found = std::find(stacking.begin(), stacking.end(), window.winId());
  return found == stacking.end() ? -1 : static_cast<int>(found - stacking.begin());
}

bool Above(const DesktopSession& desktop, QWidget& upper, QWidget& lower) {
  const int upperLevel = Level(desktop, upper);
  return upperLevel >= 0 && upperLevel > Level(desktop, lower);
}

bool StaysAbove(const DesktopSession& desktop, QWidget& window) {
  const auto state = desktop.WindowState(window.winId());
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
}

// The screen once both windows are drawn: a window the server shows at once is drawn only
// when it is exposed, and a screenshot taken before that shows it black.
void SaveScreen(QWidget& upper, QWidget& lower, const char* name) {
  EXPECT_TRUE(WaitForDesktop(
      [&] { return upper.windowHandle()->isExposed() && lower.windowHandle()->isExposed(); }));
  lower.repaint();
  upper.repaint();
  EXPECT_FALSE(SaveScreenScreenshot(name).empty());
}

// Ends the modal window that runs now when the step leaves, however it leaves, so that a
// failed expectation never leaves the test waiting for a user.
struct EndsModal {
  ~EndsModal() {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  }
};

class DesktopStackingTest : public AppletTest {
 protected:
  // What the user sees and answers, not the test's stand-ins.
  widgets::Seam<widgets::MessageBoxes>::Scoped realBoxes{widgets::MessageBoxes::Real()};
  widgets::Seam<widgets::ModalRunner>::Scoped realRuns{widgets::ModalRunner::Real()};
};

TEST_P(DesktopStackingTest, InsertNodeAndTheSaveQuestionStandAboveTheSheet) {
  KORVANE_DESKTOP_OR_SKIP(desktop);
  LoadWith("iSystem = 6, iLineUsage = 9");
  CQVRSheet sheet(config);
  bool sawInsertNode = false;
  bool sawQuestion = false;

  QTimer::singleShot(0, &sheet, [&] {
    const EndsModal endsSheet;
    ASSERT_TRUE(WaitForDesktop([&] { return Level(*desktop, sheet) >= 0; }))
        << "the sheet was never managed";
    EXPECT_TRUE(StaysAbove(*desktop, sheet));

    ASSERT_TRUE(sheet.SetActivePage(CQVRSheet::kNodes));
    QTimer::singleShot(0, &sheet, [&] {
      const EndsModal endsDialog;
      QWidget* insertNode = QApplication::activeModalWidget();
      ASSERT_NE(insertNode, nullptr);
      EXPECT_EQ(insertNode->windowTitle(), "Insert node");
      sawInsertNode = WaitForDesktop([&] { return Above(*desktop, *insertNode, sheet); });
      EXPECT_TRUE(sawInsertNode) << "Insert node is not above the sheet";
      EXPECT_TRUE(StaysAbove(*desktop, *insertNode));
      SaveScreen(*insertNode, sheet, "insert-node");
    });
    Click(sheet.NodesPage(), CPageNodes::kAdd);

    ASSERT_TRUE(sheet.SetActivePage(CQVRSheet::kAdvanced));
    Retype(sheet.AdvancedPage(), CPageAdvanced::kInvokeTimeout, "95");
    QTimer::singleShot(0, &sheet, [&] {
      const EndsModal endsBox;  // No: nothing is saved
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), "Save values in the database?");
      sawQuestion = WaitForDesktop([&] { return Above(*desktop, *box, sheet); });
      EXPECT_TRUE(sawQuestion) << "the save question is not above the sheet";
      EXPECT_TRUE(StaysAbove(*desktop, *box));
      SaveScreen(*box, sheet, "save-question");
    });
    Click(sheet, widgets::ID_APPLY_NOW);
  });
  sheet.DoModal();

  EXPECT_TRUE(sawInsertNode);
  EXPECT_TRUE(sawQuestion);
}

INSTANTIATE_TEST_SUITE_P(Languages, DesktopStackingTest,
                         ::testing::Values(widgets::Language::English), testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
