// The test sheet run modally under QtTest keys and clicks, in both languages: Apply and OK
// run the active page's kill-active and every created page's apply, a refusing page keeps
// the sheet open and unsaved, and the sheet result is valid afterwards.
#include <gtest/gtest.h>

#include <QTest>

#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "test_sheet.h"

namespace korvane::widgets {
namespace {

using testing::FindControl;
using testing::ResultOr;
using testing::SaveScreenshot;

// Drives a modal TestSheet once per language: the script given to `runner` types and clicks while
// DoModal runs, and the checks after DoModal see what the pages kept. The fixture fixes the
// language and installs the string table before a test body builds its sheet, because the sheet
// and its pages load their captions in their constructors. The table is removed only after that
// sheet is destroyed. `boxes` records the messages with which a page refuses.
class PropertySheetTest : public ::testing::TestWithParam<Language> {
 protected:
  PropertySheetTest() : language(GetParam()) { SetModuleStringTable(&kTestSheetStrings); }
  ~PropertySheetTest() override { SetModuleStringTable(nullptr); }

  testing::FixedLanguage language;
  testing::RecordingMessageBoxes boxes;
  testing::ScriptedModalRunner runner;
};

void Click(QWidget& sheet, int id) {
  auto* button = FindControl<QPushButton>(sheet, id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Key events are needed here: QLineEdit emits textEdited for typing but not for setText, and that
// signal is what marks the page and the sheet result as modified.
void Retype(QWidget& page, int id, const char* text) {
  auto* edit = FindControl<QLineEdit>(page, id);
  ASSERT_NE(edit, nullptr) << id;
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

TEST_P(PropertySheetTest, ApplyAndOkRunThePagesAndSaveOnlyWhenAllAccept) {
  TestSheet sheet;
  runner.Then([this, &sheet](Dialog&) {
    EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(sheet.GetButton(ID_APPLY_NOW)->isEnabled()) << "nothing changed yet";
    EXPECT_FALSE(SaveScreenshot(sheet, "sheet-with-disabled-tab").empty());

    // "12a" keeps within the 12-character limit but fails the digits check in
    // GeneralPage::OnKillActive, which sets bValid to 0, so PressAndSave skips the save.
    Retype(sheet.general, GeneralPage::kCallNumber, "12a");
    EXPECT_TRUE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
    Click(sheet, ID_APPLY_NOW);
    EXPECT_EQ(boxes.boxes().size(), 1u) << "the page said why";
    EXPECT_EQ(sheet.saves, 0) << "a page refused";
    // PressAndSave puts bValid back to 1 after each press, so a refusal shows in `saves` and not
    // here.
    EXPECT_EQ(GetSheetResult().bValid, 1);
    EXPECT_EQ(sheet.general.applies, 0);

    Retype(sheet.general, GeneralPage::kCallNumber, "4711");
    QTest::keyClick(&sheet.GetTabControl(), Qt::Key_Right);
    EXPECT_EQ(sheet.GetActivePage(), &sheet.advanced) << "past the disabled Nodes tab";
    Retype(sheet.advanced, AdvancedPage::kSyncPort, "8600");
    EXPECT_FALSE(SaveScreenshot(sheet, "advanced-page").empty());
    Click(sheet, ID_APPLY_NOW);
    EXPECT_EQ(sheet.saves, 1);
    EXPECT_EQ(sheet.advanced.killActives, 1) << "the active page";
    EXPECT_EQ(sheet.general.applies, 1);
    EXPECT_EQ(sheet.advanced.applies, 1);
    EXPECT_EQ(sheet.nodes.applies, 0) << "never created";
    EXPECT_EQ(GetSheetResult().bValid, 1);
    EXPECT_FALSE(sheet.GetButton(ID_APPLY_NOW)->isEnabled()) << "applied";
    EXPECT_FALSE(sheet.IsEnding()) << "Apply keeps the sheet open";

    Click(sheet, IDOK);
    return ResultOr(sheet, -1);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(sheet.general.callNumber, "4711");
  EXPECT_EQ(sheet.advanced.syncPort, 8600u);
  // One apply came from the Apply button and one from OK; the save after Apply had already cleared
  // bModified.
  EXPECT_EQ(sheet.general.applies, 2);
  EXPECT_EQ(sheet.saves, 1) << "OK without changes saves nothing";
  EXPECT_EQ(sheet.nodes.inits, 0);
  EXPECT_EQ(GetSheetResult().bValid, 1);
}

TEST_P(PropertySheetTest, OkOnARefusingPageStaysAndCancelEndsWithoutApplying) {
  TestSheet sheet;
  runner.Then([&sheet](Dialog&) {
    sheet.SetActivePage(2);
    // "port" is not a number, so the exchange fails, bValid drops to 0 and syncPort keeps 8503.
    Retype(sheet.advanced, AdvancedPage::kSyncPort, "port");
    Click(sheet, IDOK);
    EXPECT_FALSE(sheet.IsEnding());
    EXPECT_EQ(sheet.saves, 0);
    EXPECT_EQ(GetSheetResult().bValid, 1) << "reset after the press";
    QTest::keyClick(&sheet, Qt::Key_Escape);
    return ResultOr(sheet, -1);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(sheet.advanced.syncPort, 8503u);
  EXPECT_EQ(sheet.general.applies + sheet.advanced.applies, 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, language.UiLanguage() == Language::German
                                       ? "Bitte geben Sie eine positive ganze Zahl ein."
                                       : "Please enter a positive integer.");
  // Cancel leaves bModified at 1 from the typing, and the sheet result outlives the sheet, so it
  // is cleared by hand for the next test.
  GetSheetResult().bModified = 0;
}

INSTANTIATE_TEST_SUITE_P(Languages, PropertySheetTest,
                         ::testing::Values(Language::English, Language::German),
                         [](const auto& info) {
                           return info.param == Language::German ? "de" : "en";
                         });

}  // namespace
}  // namespace korvane::widgets
