// The applet's sheet on a real desktop (Xvfb and openbox of the test's own): the sheet
// stays on top of every window, and Insert node and the save question, opened from it,
// stand above it in the window manager's stacking, where the user can see and answer them.
// Screenshots of the whole screen show each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "applet_fixture.h"
#include "korvane/applet/page_advanced.h"
#include "korvane/applet/page_nodes.h"
#include "korvane/ui_testing/desktop_session.h"
#include "korvane/widgets/modal_runner.h"

namespace korvane::applet {
namespace {

using korvane::testing::EndsModalOnExit;
using korvane::testing::SaveScreenOnceDrawn;
using korvane::testing::StandsAbove;
using korvane::testing::StaysOnTop;
using korvane::testing::WaitForDesktop;
using testing::AppletTest;
using testing::Click;
using testing::Retype;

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
    const EndsModalOnExit endsSheet;
    ASSERT_TRUE(WaitForDesktop([&] { return StaysOnTop(*desktop, sheet); }))
        << "the sheet was never managed, or not on top";

    ASSERT_TRUE(sheet.SetActivePage(CQVRSheet::kNodes));
    QTimer::singleShot(0, &sheet, [&] {
      const EndsModalOnExit endsDialog;
      QWidget* insertNode = QApplication::activeModalWidget();
      ASSERT_NE(insertNode, nullptr);
      EXPECT_EQ(insertNode->windowTitle(), "Insert node");
      sawInsertNode = WaitForDesktop([&] { return StandsAbove(*desktop, *insertNode, sheet); });
      EXPECT_TRUE(sawInsertNode) << "Insert node is not above the sheet";
      EXPECT_TRUE(StaysOnTop(*desktop, *insertNode));
      SaveScreenOnceDrawn(*insertNode, sheet, "insert-node");
    });
    Click(sheet.NodesPage(), CPageNodes::kAdd);

    ASSERT_TRUE(sheet.SetActivePage(CQVRSheet::kAdvanced));
    Retype(sheet.AdvancedPage(), CPageAdvanced::kInvokeTimeout, "95");
    QTimer::singleShot(0, &sheet, [&] {
      const EndsModalOnExit endsBox;  // No: nothing is saved
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), "Save values in the database?");
      sawQuestion = WaitForDesktop([&] { return StandsAbove(*desktop, *box, sheet); });
      EXPECT_TRUE(sawQuestion) << "the save question is not above the sheet";
      EXPECT_TRUE(StaysOnTop(*desktop, *box));
      SaveScreenOnceDrawn(*box, sheet, "save-question");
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
