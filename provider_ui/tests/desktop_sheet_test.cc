// The provider's sheet on a real desktop (Xvfb and openbox of the test's own): the sheet
// stays on top of every window, and Insert line and the save question, opened from it,
// stand above it in the window manager's stacking. Screenshots of the whole screen show
// each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "korvane/provider_ui/tsp_ui_page1.h"
#include "korvane/provider_ui/tsp_ui_page2.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/ui_testing/desktop_session.h"
#include "korvane/widgets/modal_runner.h"
#include "korvane/widgets/sheet_result.h"
#include "sheet_fixture.h"

namespace korvane::provider_ui {
namespace {

using testing::EndsModalOnExit;
using testing::SaveScreenOnceDrawn;
using testing::StandsAbove;
using testing::StaysOnTop;
using testing::WaitForDesktop;

constexpr int kLineDevicesPage = 4;

class DesktopSheetTest : public ::testing::Test, protected testing::SheetFixture {
 protected:
  DesktopSheetTest() { widgets::GetSheetResult().bValid = 1; }

  testing::FixedLanguage language{widgets::Language::English};
  // What the user sees and answers, not the test's stand-ins.
  widgets::Seam<widgets::MessageBoxes>::Scoped realBoxes{widgets::MessageBoxes::Real()};
  widgets::Seam<widgets::ModalRunner>::Scoped realRuns{widgets::ModalRunner::Real()};
};

TEST_F(DesktopSheetTest, InsertLineAndTheSaveQuestionStandAboveTheSheet) {
  KORVANE_DESKTOP_OR_SKIP(desktop);
  CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
  sheet.AddPages();
  bool sawInsertLine = false;
  bool sawQuestion = false;

  QTimer::singleShot(0, &sheet, [&] {
    const EndsModalOnExit endsSheet;
    ASSERT_TRUE(WaitForDesktop([&] { return StaysOnTop(*desktop, sheet); }))
        << "the sheet was never managed, or not on top";
    Choose(sheet.GeneralPage().GetDlgItem(CTspUiPage1::IDC_SYSTEM), CTspUiPage1::kVostrim);
    ASSERT_TRUE(sheet.SetActivePage(kLineDevicesPage));
    QTimer::singleShot(0, &sheet, [&] {
      const EndsModalOnExit endsDialog;
      QWidget* insertLine = QApplication::activeModalWidget();
      ASSERT_NE(insertLine, nullptr);
      EXPECT_EQ(insertLine->windowTitle(), "Insert line");
      sawInsertLine = WaitForDesktop([&] { return StandsAbove(*desktop, *insertLine, sheet); });
      EXPECT_TRUE(StaysOnTop(*desktop, *insertLine));
      SaveScreenOnceDrawn(*insertLine, sheet, "insert-line");
    });
    testing::ClickButton(sheet.LineDevicesPage(), CTspUiPage2::kAddId);

    QTimer::singleShot(0, &sheet, [&] {
      const EndsModalOnExit endsBox;  // No: nothing is saved
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), "Save values in the database?");
      sawQuestion = WaitForDesktop([&] { return StandsAbove(*desktop, *box, sheet); });
      EXPECT_TRUE(StaysOnTop(*desktop, *box));
      SaveScreenOnceDrawn(*box, sheet, "save-question");
    });
    testing::ClickButton(sheet, widgets::ID_APPLY_NOW);
  });
  sheet.DoModal();

  EXPECT_TRUE(sawInsertLine) << "Insert line is not above the sheet";
  EXPECT_TRUE(sawQuestion) << "the save question is not above the sheet";
  EXPECT_EQ(testing::SavesNotified(), 0);
}

}  // namespace
}  // namespace korvane::provider_ui
