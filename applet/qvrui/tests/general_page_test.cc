// The General page inside the sheet: the enabling rules with the Nodes tab, the call-number
// edit, and the checks of a store.
#include <gtest/gtest.h>

#include "applet_fixture.h"
#include "korvane/applet/qvr_sheet.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;
using testing::Choose;
using testing::Retype;

// Drives the General page inside a running sheet, once per language. A test seeds the stored row
// through LoadWith, then works on the controls in the RunSheet callback, where the page, the tabs
// and the recorded message boxes can be read. Leaving the page for the Advanced tab is what
// triggers the checks and the store, so the tests use SetActivePage for both. What was stored is
// read from config, and from the database, after the sheet has closed.
class GeneralPageTest : public AppletTest {
 protected:
  // The control must exist on the page, as the pointer is used unchecked. Qt also reports a
  // control as disabled when a parent is.
  bool Enabled(QWidget& page, int id) { return FindControl<QWidget>(page, id)->isEnabled(); }
};

TEST_P(GeneralPageTest, MultiNodeSystemSelectsTcpIpAndGreysTheLinkFields) {
  LoadWith("iSystem = 6, iLineUsage = 3");
  RunSheet([&](CQVRSheet& sheet) {
    CGeneralPage& page = sheet.GeneralPage();
    EXPECT_FALSE(sheet.TabCtrl().IsTabEnabled(CQVRSheet::kNodes)) << "COM 3";
    EXPECT_TRUE(Enabled(page, CGeneralPage::kBaudRate));
    EXPECT_TRUE(Enabled(page, CGeneralPage::kListenerPort));
    EXPECT_FALSE(Enabled(page, CGeneralPage::kCallNumber));
    EXPECT_FALSE(SaveScreenshot(sheet, "general-com3").empty());

    // Nothing is stored and no page is left in between: the choice alone must open the Nodes tab
    // and grey the fields.
    Choose(page, CGeneralPage::kSystemList, Text(kStrSystemBrodmel));
    EXPECT_TRUE(sheet.TabCtrl().IsTabEnabled(CQVRSheet::kNodes)) << "at once";
    for (int id :
         {CGeneralPage::kLinkList, CGeneralPage::kCallNumber, CGeneralPage::kCapiDll,
          CGeneralPage::kCapiController, CGeneralPage::kBaudRate, CGeneralPage::kListenerPort}) {
      EXPECT_FALSE(Enabled(page, id)) << id;
    }
    // The test never picked this link; the page moved it from COM 3 to TCP/IP by itself.
    EXPECT_EQ(FindControl<QComboBox>(page, CGeneralPage::kLinkList)->currentText(),
              Text(kStrLinkTcpIp));
    EXPECT_FALSE(SaveScreenshot(sheet, "general-multi-node").empty());

    Choose(page, CGeneralPage::kSystemList, Text(kStrSystemVostrim));
    Choose(page, CGeneralPage::kLinkList, Text(kStrLinkS0));
    EXPECT_FALSE(sheet.TabCtrl().IsTabEnabled(CQVRSheet::kNodes));
    EXPECT_TRUE(Enabled(page, CGeneralPage::kCallNumber));
    EXPECT_TRUE(Enabled(page, CGeneralPage::kCapiController));
    EXPECT_FALSE(Enabled(page, CGeneralPage::kBaudRate));
    // The system is still the single-node one, so the link alone is enough to open the Nodes tab.
    Choose(page, CGeneralPage::kLinkList, Text(kStrLinkTcpIp));
    EXPECT_TRUE(sheet.TabCtrl().IsTabEnabled(CQVRSheet::kNodes));
  });
}

TEST_P(GeneralPageTest, CallNumberTakesDigitsStarAndHashOnly) {
  LoadWith("iSystem = 6, iLineUsage = 0");
  RunSheet([&](CQVRSheet& sheet) {
    auto* edit = FindControl<QLineEdit>(sheet.GeneralPage(), CGeneralPage::kCallNumber);
    ASSERT_TRUE(edit->isEnabled());
    // The letter is dropped and the rest kept, so a bad key does not spoil the whole entry.
    Retype(sheet.GeneralPage(), CGeneralPage::kCallNumber, "12a#*");
    EXPECT_EQ(edit->text(), "12#*");
    // Four characters already stand in the field, so only eight of the ten keys fit: 4 + 8 = 12.
    QTest::keyClicks(edit, "1234567890");
    EXPECT_EQ(edit->text().size(), 12) << "the field holds 12 characters";
  });
}

TEST_P(GeneralPageTest, StoringChecksTheNumbersInOrder) {
  LoadWith("iSystem = 6, iLineUsage = 0");
  struct Case {
    int id;
    const char* text;
    QString prompt;
  };
  const bool german = GetParam() == widgets::Language::German;
  // The prompts are written out instead of loaded, so a changed translation fails here too. An
  // empty port and one above 65535 get different prompts.
  const Case cases[] = {
      {CGeneralPage::kCapiController, "1000",
       german ? "Bitte geben Sie eine ganze Zahl zwischen 0 und 999 ein."
              : "Please enter an integer between 0 and 999."},
      {CGeneralPage::kListenerPort, "",
       german ? "Bitte geben Sie eine positive ganze Zahl ein."
              : "Please enter a positive integer."},
      {CGeneralPage::kListenerPort, "70000",
       german ? "Bitte geben Sie eine ganze Zahl zwischen 1 und 65535 ein."
              : "Please enter an integer between 1 and 65535."},
  };
  for (const Case& c : cases) {
    RunSheet([&](CQVRSheet& sheet) {
      // The recorded boxes pile up over the three sheets, so only the growth by one is checked.
      const std::size_t before = boxes.boxes().size();
      Retype(sheet.GeneralPage(), c.id, c.text);
      EXPECT_FALSE(sheet.SetActivePage(CQVRSheet::kAdvanced)) << c.text;
      ASSERT_EQ(boxes.boxes().size(), before + 1);
      EXPECT_EQ(boxes.boxes().back().text, c.prompt);
      EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(sheet.GeneralPage(), c.id));
      EXPECT_EQ(widgets::GetSheetResult().bValid, 0);
      // The flag is shared beyond this sheet, so the refusal is cleared by hand before it can
      // reach whatever runs next.
      widgets::GetSheetResult().bValid = 1;
    });
  }
}

TEST_P(GeneralPageTest, FieldsTheLinkDisablesAreNotChecked) {
  // A stored port of 0 under a TCP/IP link, a controller out of range without S0: the user
  // cannot mend either field, so neither may hold the page.
  LoadWith("iSystem = 6, iLineUsage = 9, iQVRListenerPort = 0, byCapiController = 1000");
  RunSheet([&](CQVRSheet& sheet) {
    // Were the field enabled, the stored 0 would rightly be refused and the rest would test
    // something else.
    ASSERT_FALSE(
        FindControl<QWidget>(sheet.GeneralPage(), CGeneralPage::kListenerPort)->isEnabled());
    EXPECT_TRUE(sheet.SetActivePage(CQVRSheet::kAdvanced));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(widgets::GetSheetResult().bValid, 1);
  });
}

TEST_P(GeneralPageTest, LeavingThePageStoresTheValuesButSavesNothing) {
  LoadWith("iSystem = 6, iLineUsage = 3, iBaudrate = 4800");
  RunSheet([&](CQVRSheet& sheet) {
    EXPECT_EQ(FindControl<QComboBox>(sheet.GeneralPage(), CGeneralPage::kBaudRate)->currentText(),
              "19200")
        << "4800 is no item";
    Retype(sheet.GeneralPage(), CGeneralPage::kListenerPort, "7800");
    ASSERT_TRUE(sheet.SetActivePage(CQVRSheet::kAdvanced));
  });
  // Both values reach config, the baud rate as the 19200 the list showed instead of 4800. The row
  // keeps port 7700 because neither Apply nor OK was pressed.
  EXPECT_EQ(config.iQVRListenerPort, 7800);
  EXPECT_EQ(config.iBaudrate, 19200);
  EXPECT_EQ(Scalar("SELECT iQVRListenerPort FROM QVR WHERE cntBox = 0"), 7700);
}

INSTANTIATE_TEST_SUITE_P(Languages, GeneralPageTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
