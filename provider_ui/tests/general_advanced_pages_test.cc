// The General and Advanced pages in the provider property sheet over the store: the system
// and link rules, what applying stores and refuses, the enabling by system, the passwords.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "korvane/provider_ui/dlg_change_pwd.h"
#include "korvane/provider_ui/tsp_ui_page1.h"
#include "korvane/provider_ui/tsp_ui_page3.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/ip_address_edit.h"
#include "korvane/widgets/sheet_result.h"
#include "sheet_fixture.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;
using P1 = CTspUiPage1;
using P3 = CTspUiPage3;

// Positions of the tabs in the sheet, counted from 0; these are not control ids.
constexpr int kGeneral = 0, kAdvanced = 1, kNodes = 3;

// SheetFixture is a base, so it is set up before the sheet member and torn down after it. Tests
// that need special stored values set them before Open, because the pages load from the store when
// they are shown.
class GeneralAdvancedPagesTest : public ::testing::Test, protected testing::SheetFixture {
 protected:
  // The sheet result is shared by the whole process, and a refused Apply leaves bValid at 0.
  // Setting it here keeps one test's refusal out of the next.
  GeneralAdvancedPagesTest() { widgets::GetSheetResult().bValid = 1; }

  // Control ids are the page's own: the General and ACD pages both have a 1001.
  QWidget* General(int id) { return sheet.GeneralPage().GetDlgItem(id); }
  QWidget* Advanced(int id) { return sheet.AdvancedPage().GetDlgItem(id); }
  // For combo boxes and line edits only: whatever is not a combo box is taken for a line edit
  // without a check.
  QString Text(QWidget* control) const {
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    return qobject_cast<QLineEdit*>(control)->text();
  }
  // Runs the sheet on its General page; `act` runs while it is shown.
  void Open(const std::function<void()>& act) { RunSheet(sheet, act); }

  // Declared before the sheet so that any text the sheet loads while it is being built is already
  // English.
  testing::FixedLanguage language{widgets::Language::English};
  CMainSheet sheet{IDS_SHEET_CAPTION, nullptr};
};

// Chooses the systems one after another on the same open sheet, so each row also proves that the
// row before left nothing behind: kBrodmel must clear the trunk codes of kKestrin, and kVostrim
// must enable the address again. Apply is never pressed, so the trunk codes have to reach the
// store with the choice itself.
TEST_F(GeneralAdvancedPagesTest, EachSystemBringsItsLinkPortNodesTabAndTrunkCodes) {
  const struct {
    std::uint32_t system;
    bool nodesTab;
    const char* port;
    bool linkFixed;
    bool addressEnabled;
    const char* trunkLow;
    const char* trunkHigh;
  } cases[] = {
      {P1::kFenmora, false, "8800", true, true, "##700", "##949"},
      {P1::kKestrin, false, "7001", true, true, "7801", "7840"},
      {P1::kBrodmel, true, "7001", true, false, "", ""},
      {P1::kVostrim, false, "7001", false, true, "7801", "7920"},
  };
  Open([&] {
    for (const auto& c : cases) {
      Choose(General(P1::IDC_SYSTEM), c.system);
      auto* link = static_cast<widgets::CDataComboBox*>(General(P1::IDC_LINK));
      // Every system starts on TCP/IP; only kVostrim leaves the user free to change it.
      EXPECT_EQ(link->GetSelectedData(), P1::kLinkTcpIp) << c.system;
      EXPECT_EQ(link->isEnabled(), !c.linkFixed) << c.system;
      EXPECT_EQ(Text(General(P1::IDC_IP_PORT)), c.port) << c.system;
      EXPECT_EQ(sheet.Tabs().IsTabEnabled(kNodes), c.nodesTab) << c.system;
      EXPECT_EQ(General(P1::IDC_IP_ADDRESS)->isEnabled(), c.addressEnabled) << c.system;
      EXPECT_EQ(General(P1::IDC_IP_PORT)->isEnabled(), c.addressEnabled) << c.system;
      EXPECT_EQ(Store().m_strTrunkLow, c.trunkLow) << c.system;
      EXPECT_EQ(Store().m_strTrunkHigh, c.trunkHigh) << c.system;
    }
    EXPECT_EQ(settings->m_bModified, 1);
  });
}

// Uses kVostrim because the other systems fix the link. A COM link brings an interval of 100,
// TCP/IP one of 50.
TEST_F(GeneralAdvancedPagesTest, ALinkChangeSetsTheTransmissionIntervalBothPagesShow) {
  Open([&] {
    Choose(General(P1::IDC_SYSTEM), P1::kVostrim);
    // Shows the Advanced page once before the link changes, so the new interval has to reach a
    // page that has already been visited.
    ASSERT_TRUE(sheet.SetActivePage(kAdvanced));
    ASSERT_TRUE(sheet.SetActivePage(kGeneral));
    Choose(General(P1::IDC_LINK), 2);  // COM2
    EXPECT_TRUE(General(P1::IDC_BAUD)->isEnabled());
    EXPECT_FALSE(General(P1::IDC_IP_ADDRESS)->isEnabled());
    ASSERT_TRUE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    EXPECT_EQ(Store().m_iPort, 2);
    EXPECT_EQ(Store().m_iTransmissionInterval, 100);
    // Read without going back to the Advanced page: Apply on the General page must refresh it as
    // well.
    EXPECT_EQ(Text(Advanced(P3::IDC_TRANSMISSION_INTERVAL)), "100");
    Choose(General(P1::IDC_LINK), P1::kLinkTcpIp);
    ASSERT_TRUE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    EXPECT_EQ(Store().m_iTransmissionInterval, 50);
    EXPECT_EQ(Text(Advanced(P3::IDC_TRANSMISSION_INTERVAL)), "50");
  });
}

// Stored values that the page cannot show fall back to ones it can: an unknown system to the first
// item, and 4800 baud, which is not offered, to 19200. The fallback is more than display, since
// Apply writes it back: the baud rate changes, and the sub-type goes from 0 to 4 beside system 2.
TEST_F(GeneralAdvancedPagesTest, LoadingPicksTheSystemItemAndAKnownBaudRate) {
  Store().m_byIsMorvaVostrim = 0;
  Store().m_iSystem = 2;  // no item stands for it
  Store().m_iBaudRate = 4800;
  Open([&] {
    auto* system = static_cast<widgets::CDataComboBox*>(General(P1::IDC_SYSTEM));
    EXPECT_EQ(system->currentIndex(), 0);
    EXPECT_EQ(system->GetSelectedData(), P1::kFenmora);
    EXPECT_EQ(Text(General(P1::IDC_BAUD)), "19200");
    ASSERT_TRUE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    EXPECT_EQ(Store().m_iBaudRate, 19200);
    EXPECT_EQ(Store().m_iSystem, 2);
    EXPECT_EQ(Store().m_byIsMorvaVostrim, 4);
  });
}

// A refused Apply shows one message, clears bValid, moves the focus to the field and leaves the
// stored number alone. A dial string may hold * and #, so "*12#" passes where "12a" does not.
TEST_F(GeneralAdvancedPagesTest, TheCallNumberMustBeADialString) {
  Open([&] {
    Choose(General(P1::IDC_LINK), 0);  // S0: the call number is its parameter
    Type(General(P1::IDC_CALLNUMBER), "12a");
    EXPECT_FALSE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    // Compares the whole list, so a second message would fail too.
    EXPECT_EQ(Texts(), std::vector<QString>{LoadUiString(IDS_CALLNUMBER_CHARS)});
    EXPECT_EQ(widgets::GetSheetResult().bValid, 0);
    EXPECT_TRUE(General(P1::IDC_CALLNUMBER)->hasFocus());
    EXPECT_NE(Store().m_strUSBSaddr, "12a");
    // Nothing in the test's path sets bValid back after a refusal, so it is done by hand before
    // the next try.
    widgets::GetSheetResult().bValid = 1;
    Type(General(P1::IDC_CALLNUMBER), "*12#");
    EXPECT_TRUE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    EXPECT_EQ(Store().m_strUSBSaddr, "*12#");
  });
}

// A port no link can use is refused where it is typed, naming the field, and nothing of the
// page reaches the store until it is mended.
TEST_F(GeneralAdvancedPagesTest, TheIpPortMustLieBetween1And65535) {
  Open([&] {
    Choose(General(P1::IDC_SYSTEM), P1::kVostrim);
    Choose(General(P1::IDC_LINK), P1::kLinkTcpIp);
    // Applies once first, so that the values remembered below are the ones this page stores
    // itself.
    ASSERT_TRUE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    const std::int32_t stored = Store().m_iIPport00;
    const std::int32_t baud = Store().m_iBaudRate;
    // One value on each side of the range. 70000 also does not fit 16 bits: cut down it would be
    // 4464, a valid port, so it has to be checked at full width.
    for (const char* port : {"0", "70000"}) {
      // The messages pile up over the whole test, so each round counts from where it started.
      const std::size_t before = Texts().size();
      Type(General(P1::IDC_IP_PORT), port);
      // Changes a second, valid field along with the bad port, to show that the page is stored as
      // a whole or not at all. The choice always differs from the stored rate: 9600 if that is
      // 2400, otherwise 2400.
      Choose(General(P1::IDC_BAUD), baud == 2400 ? 9600 : 2400);
      EXPECT_FALSE(sheet.PressButton(widgets::PSBTN_APPLYNOW)) << port;
      ASSERT_EQ(Texts().size(), before + 1) << port;
      EXPECT_EQ(Texts().back(), "IP port: Please enter an integer between 1 and 65535.");
      EXPECT_EQ(widgets::GetSheetResult().bValid, 0);
      EXPECT_TRUE(General(P1::IDC_IP_PORT)->hasFocus());
      EXPECT_EQ(Store().m_iIPport00, stored) << port;
      EXPECT_EQ(Store().m_iBaudRate, baud) << "nothing of the page is stored";
      widgets::GetSheetResult().bValid = 1;
    }
    // Both ends of the range are allowed.
    for (const char* port : {"1", "65535"}) {
      Type(General(P1::IDC_IP_PORT), port);
      EXPECT_TRUE(sheet.PressButton(widgets::PSBTN_APPLYNOW)) << port;
      EXPECT_EQ(Store().m_iIPport00, std::stoi(port));
    }
  });
}

// Unlike the General page, this one stores field by field: a bad field keeps its old value while
// the good ones still go through. Of the four fields, "1a" and "x" are refused with a message
// each, the empty one stores 0, and 45 is stored although Apply as a whole fails.
TEST_F(GeneralAdvancedPagesTest, EveryTimingFieldIsCheckedAndAnEmptyOneStoresZero) {
  Open([&] {
    ASSERT_TRUE(sheet.SetActivePage(kAdvanced));
    Type(Advanced(1048), "1a");
    Type(Advanced(1051), "");
    Type(Advanced(2001), "x");
    Type(Advanced(1053), "45");
    EXPECT_FALSE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    // Exactly two messages with the same text, one for each refused field.
    EXPECT_EQ(Texts(), std::vector<QString>(2, LoadUiString(IDS_PLAUSIBILITY)));
    EXPECT_EQ(widgets::GetSheetResult().bValid, 0);
    EXPECT_EQ(Store().m_iCheckTimeOut, 0);
    EXPECT_EQ(Store().m_iGarbage, 45) << "what passed is stored";
    EXPECT_EQ(Store().m_iCheckInterval, 10) << "the refused value stays";
    EXPECT_EQ(sheet.GetActivePage(), sheet.GetPage(kAdvanced));
    // Both refusals want the focus, and the later one wins.
    EXPECT_TRUE(Advanced(2001)->hasFocus()) << "the last refused field";
  });
}

// The two ports are either both empty or both set, with the start not above the end. Equal ports
// are a valid range of one, and an empty pair is stored as empty.
TEST_F(GeneralAdvancedPagesTest, TheRcaPortsComeInPairsInOrder) {
  const struct {
    const char* start;
    const char* end;
    unsigned message;  // 0: accepted
  } cases[] = {{"100", "", IDS_RCA_BOTH_OR_NONE},
               {"", "100", IDS_RCA_BOTH_OR_NONE},
               {"200", "100", IDS_RCA_ORDER},
               {"", "", 0},
               {"100", "100", 0},
               {"100", "120", 0}};
  // Set before the sheet opens, since the sub-type has a say in whether these fields are enabled.
  Store().m_byIsMorvaVostrim = 1;
  Open([&] {
    ASSERT_TRUE(sheet.SetActivePage(kAdvanced));
    for (const auto& c : cases) {
      const std::size_t before = boxes.boxes().size();
      // A marker put back each round: a refusal must leave "old" in place, and an accepted pair
      // must replace it, even with empty text.
      Store().m_strMOH_RCA_Low = Store().m_strMOH_RCA_High = "old";
      Type(Advanced(P3::IDC_RCA_LOW), c.start);
      Type(Advanced(P3::IDC_RCA_HIGH), c.end);
      // The round before may have been refused and left this at 0.
      widgets::GetSheetResult().bValid = 1;
      EXPECT_EQ(sheet.PressButton(widgets::PSBTN_APPLYNOW), c.message == 0) << c.start << c.end;
      if (c.message != 0) {
        ASSERT_EQ(boxes.boxes().size(), before + 1) << c.start << c.end;
        EXPECT_EQ(boxes.boxes().back().text, LoadUiString(c.message));
        EXPECT_TRUE(Advanced(P3::IDC_RCA_LOW)->hasFocus());
        EXPECT_EQ(Store().m_strMOH_RCA_Low, "old");
      } else {
        EXPECT_EQ(boxes.boxes().size(), before);
        EXPECT_EQ(Store().m_strMOH_RCA_Low, c.start);
        EXPECT_EQ(Store().m_strMOH_RCA_High, c.end);
      }
    }
  });
}

// Sub-type and system together decide which fields are enabled, and the page works it out each
// time it is activated. Every round therefore leaves the page, changes the store and comes back.
TEST_F(GeneralAdvancedPagesTest, TheSystemDecidesWhatTheAdvancedPageOffers) {
  const struct {
    int subType;
    int system;
    bool csta3Password;
    bool cstaUser;
    bool rca;
  } cases[] = {{0, 1, false, false, true},
               {0, 5, true, false, true},
               {2, 3, true, true, true},
               {4, 2, true, true, false}};
  Open([&] {
    for (const auto& c : cases) {
      // Leaving the General page stores its system: the values are set behind it.
      ASSERT_TRUE(sheet.SetActivePage(2));
      Store().m_byIsMorvaVostrim = c.subType;
      Store().m_iSystem = c.system;
      // Filled in every round, so that an empty field afterwards can only come from the page
      // clearing it.
      Store().m_strMOH_RCA_Low = "100";
      Store().m_strMOH_RCA_High = "110";
      Store().m_iRCAByIndex = 0;
      ASSERT_TRUE(sheet.SetActivePage(kAdvanced));
      CMainSheet& shown = sheet;
      EXPECT_EQ(shown.AdvancedPage().GetDlgItem(P3::IDC_CSTA3_PASSWORD)->isEnabled(),
                c.csta3Password);
      EXPECT_EQ(shown.AdvancedPage().GetDlgItem(P3::IDC_CSTA_USER)->isEnabled(), c.cstaUser);
      for (const int id : {P3::IDC_RCA_BY_INDEX, P3::IDC_RCA_LOW, P3::IDC_RCA_HIGH}) {
        EXPECT_EQ(shown.AdvancedPage().GetDlgItem(id)->isEnabled(), c.rca)
            << c.subType << " " << id;
      }
      // Where the ports are not offered, the page does more than disable them: it empties the low
      // port and ticks the by-index box, although the store holds "100" and 0.
      const bool emptied = !c.rca;
      EXPECT_EQ(qobject_cast<QLineEdit*>(shown.AdvancedPage().GetDlgItem(P3::IDC_RCA_LOW))
                    ->text()
                    .isEmpty(),
                emptied);
      EXPECT_EQ(qobject_cast<QCheckBox*>(shown.AdvancedPage().GetDlgItem(P3::IDC_RCA_BY_INDEX))
                    ->isChecked(),
                emptied);
    }
  });
}

// Any typing in the password field opens the change dialog, and only its OK alters the text.
// Cancelling leaves the old password and the sheet unmodified; confirming puts the new one in the
// field and marks the sheet modified, and after Apply it is in the store.
TEST_F(GeneralAdvancedPagesTest, ThePasswordChangesOnlyThroughTheDialog) {
  Store().m_strAMHOSTpassword = "old";
  Open([&] {
    ASSERT_TRUE(sheet.SetActivePage(kAdvanced));
    auto* field = qobject_cast<QLineEdit*>(Advanced(P3::IDC_CSTA3_PASSWORD));
    // Queued before the typing, because Type does not return until the dialog it opens has been
    // answered.
    runner.Then([&](widgets::Dialog& shown) {
      EXPECT_NE(dynamic_cast<CDlgChangePwd*>(&shown), nullptr);
      EXPECT_EQ(field->text(), "old") << "the typed key is undone at once";
      return widgets::IDCANCEL;
    });
    Type(field, "oldx");
    EXPECT_EQ(field->text(), "old");
    EXPECT_EQ(settings->m_bModified, 0);

    runner.Then([](widgets::Dialog& shown) {
      // The new password goes into both fields alike, so that the confirmation matches.
      for (const int id : {CDlgChangePwd::kNewPasswordId, CDlgChangePwd::kConfirmationId}) {
        QTest::keyClicks(FindControl<QLineEdit>(shown, id), "n3w");
      }
      QTest::mouseClick(FindControl<QPushButton>(shown, widgets::IDOK), Qt::LeftButton);
      return testing::ResultOr(shown, -1);
    });
    Type(field, "x");
    EXPECT_EQ(field->text(), "n3w");
    EXPECT_EQ(settings->m_bModified, 1);
    ASSERT_TRUE(sheet.PressButton(widgets::PSBTN_APPLYNOW));
    EXPECT_EQ(Store().m_strAMHOSTpassword, "n3w");
  });
}

// Apply is never pressed: once the sheet has moved to another page, both values must be in the
// store.
TEST_F(GeneralAdvancedPagesTest, TheSynchronisationPortAndTraceAreTheStoresAtOnce) {
  // Starts switched off, so the single click below turns it on.
  Store().m_iTrace = 0;
  Open([&] {
    ASSERT_TRUE(sheet.SetActivePage(kAdvanced));
    EXPECT_EQ(Text(Advanced(P3::IDC_SYNC_PORT)), "8503");
    Type(Advanced(P3::IDC_SYNC_PORT), "8600");
    qobject_cast<QCheckBox*>(Advanced(P3::IDC_TRACE))->click();
    ASSERT_TRUE(sheet.SetActivePage(kGeneral));
    EXPECT_EQ(Store().m_iTSPSyncPort, 8600);
    EXPECT_EQ(Store().m_iTrace, 1);
  });
}

}  // namespace
}  // namespace korvane::provider_ui
