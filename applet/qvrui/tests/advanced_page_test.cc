// The Advanced page: the checks of its six numbers on Apply, what it shows, the trace box
// rule, and the change-password dialog its login fields open.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "applet_fixture.h"
#include "korvane/applet/dlg_change_pwd.h"
#include "korvane/applet/qvr_sheet.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::PumpPostedEvents;
using korvane::testing::ResultOr;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;
using testing::Click;
using testing::Retype;

class AdvancedPageTest : public AppletTest {
 protected:
  // Runs the sheet on its Advanced page.
  void RunOnAdvanced(const std::function<void(CQVRSheet&, CPageAdvanced&)>& act) {
    // RunSheet calls this while the sheet is modal and returns only after it has ended, so
    // capturing act by reference is fine.
    RunSheet([&](CQVRSheet& sheet) {
      EXPECT_TRUE(sheet.SetActivePage(CQVRSheet::kAdvanced));
      act(sheet, sheet.AdvancedPage());
    });
  }
  QString BoxText(QWidget& page, int id) { return FindControl<QComboBox>(page, id)->currentText(); }
  // A number refused: the plausibility error, then the field and what it takes.
  QString Refusal(const char* english, const char* german, const char* max) const {
    // The first line comes from the string table in the test's language, the second is spelled out
    // here. With "255" the English one reads "'Heartbeat period (s)' must be a whole number from 0
    // to 255."
    const bool inGerman = GetParam() == widgets::Language::German;
    return Text(kStrPlausibility) + "\n" +
           QString::fromUtf8(inGerman ? "'%1' muss eine ganze Zahl von 0 bis %2 sein."
                                      : "'%1' must be a whole number from 0 to %2.")
               .arg(QString::fromUtf8(inGerman ? german : english), max);
  }
};

TEST_P(AdvancedPageTest, FailingNumbersAreReportedEachAndTheRestIsStored) {
  // No test step touches this 7 again, so it must also come through the Apply unchanged.
  LoadWith("iConsistencyTestPeriod = 7");
  RunOnAdvanced([&](CQVRSheet& sheet, CPageAdvanced& page) {
    EXPECT_EQ(BoxText(page, CPageAdvanced::kConsistencyPeriod), "7") << "not a list item";
    EXPECT_EQ(BoxText(page, CPageAdvanced::kHeartbeatPeriod), "15");
    EXPECT_FALSE(FindControl<QCheckBox>(page, CPageAdvanced::kTrace)->isEnabled()) << "TCP/IP";
    EXPECT_FALSE(SaveScreenshot(sheet, "advanced").empty());

    // One Apply gets all four kinds of input: two texts with a letter after the digits, an empty
    // one and a valid one. The refused fields must not keep the other two from being taken.
    Retype(page, CPageAdvanced::kHeartbeatPeriod, "12s");
    Retype(page, CPageAdvanced::kTransmissionInterval, "7x");
    Retype(page, CPageAdvanced::kHeartbeatTimeout, "");
    Retype(page, CPageAdvanced::kInvokeTimeout, "90");
    Click(sheet, widgets::ID_APPLY_NOW);
    // The whole list is compared, so it also proves that neither the empty timeout nor the 90
    // raised a box, and that no save question followed the errors.
    EXPECT_EQ(BoxTexts(),
              (std::vector<QString>{Refusal("Heartbeat period (s)", "Heartbeat Periode (s)", "255"),
                                    Refusal("Transmission interval (ms)",
                                            "Transmission Intervall (ms)", "2147483647")}));
    // The focus ends on the last refused field. It may sit in the combo box's inner line edit, so
    // a descendant of the control counts as well.
    QWidget* interval = FindControl<QWidget>(page, CPageAdvanced::kTransmissionInterval);
    EXPECT_TRUE(interval->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == interval);
    EXPECT_EQ(widgets::GetSheetResult().bValid, 1) << "set back after the Apply";
  });
  EXPECT_EQ(config.iHeartbeatPeriod, 15) << "refused";
  EXPECT_EQ(config.iTransmissionInterval, 50) << "refused";
  EXPECT_EQ(config.iHeartbeatTimeout, 0) << "empty is 0";
  // The sheet was still open when the script returned, so the run ended as Cancel. The
  // configuration in memory still keeps what the Apply took, while the database row has the old
  // 120.
  EXPECT_EQ(config.iCSTAInvokeTimeout, 90);
  EXPECT_EQ(config.iConsistencyTestPeriod, 7);
  EXPECT_EQ(Scalar("SELECT iCSTAInvokeTimeout FROM QVR WHERE cntBox = 0"), 120) << "not saved";
}

TEST_P(AdvancedPageTest, NumbersBeyondTheirFieldsAreRefused) {
  // With these values the trace box is enabled, unlike in the test above, which leaves system and
  // line usage as loaded.
  LoadWith("iSystem = 6, iLineUsage = 2");
  struct Case {
    int id;
    const char* text;
    QString refusal;
  };
  // 256 is the first number past its limit, and so is 2147483648: it no longer fits a signed
  // 32-bit integer, so a conversion that wrapped round would yield a negative number instead of a
  // refusal.
  const Case cases[] = {
      {CPageAdvanced::kHeartbeatPeriod, "300",
       Refusal("Heartbeat period (s)", "Heartbeat Periode (s)", "255")},
      {CPageAdvanced::kHeartbeatTimeout, "256",
       Refusal("Heartbeat timeout (s)", "Heartbeat Timeout (s)", "255")},
      {CPageAdvanced::kReestablishPeriod, "2147483648",
       Refusal("CSTA reestablish period (s)", "CSTA Reestablish Period (s)", "2147483647")}};
  for (const Case& c : cases) {
    // Each case runs a new sheet over the same configuration, so a refused number that slipped
    // into it would still be there in the checks after the loop.
    RunOnAdvanced([&](CQVRSheet& sheet, CPageAdvanced& page) {
      EXPECT_TRUE(FindControl<QCheckBox>(page, CPageAdvanced::kTrace)->isEnabled()) << "COM 2";
      // The recorded boxes pile up over the cases, so only the increase tells what this Apply
      // showed.
      const std::size_t before = boxes.boxes().size();
      Retype(page, c.id, c.text);
      Click(sheet, widgets::ID_APPLY_NOW);
      // A failed ASSERT leaves only this lambda; it keeps back() from being read on an empty list,
      // and the loop goes on with the next case.
      ASSERT_EQ(boxes.boxes().size(), before + 1) << c.text;
      EXPECT_EQ(boxes.boxes().back().text, c.refusal);
      EXPECT_EQ(boxes.boxes().back().text.split('\n').front(), Text(kStrPlausibility));
    });
  }
  EXPECT_EQ(config.iHeartbeatPeriod, 15);
  EXPECT_EQ(config.iHeartbeatTimeout, 10);
  EXPECT_EQ(config.iCSTAReestablishPeriod, 20);
}

TEST_P(AdvancedPageTest, TypingIntoTheLoginOpensTheChangeDialog) {
  LoadConfig();
  // Copied before the sheet runs, because the configuration's own password is replaced by the end
  // of the test.
  const std::string password = config.sCSTAPassword;
  RunOnAdvanced([&](CQVRSheet& sheet, CPageAdvanced& page) {
    auto* field = FindControl<QLineEdit>(page, CPageAdvanced::kPassword);
    // The script has to be queued before the key press: the key opens the dialog modally, and
    // keyClick returns only after the dialog has ended.
    runner.Then([&](widgets::Dialog& dialog) {
      EXPECT_EQ(dialog.objectName(), "1010");
      EXPECT_FALSE(SaveScreenshot(dialog, "change-password").empty());
      Click(dialog, widgets::IDCANCEL);
      return ResultOr(dialog, -1);
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text().toStdString(), password) << "Cancel puts the old one back";
    EXPECT_FALSE(sheet.GetButton(widgets::ID_APPLY_NOW)->isEnabled());

    // The second dialog is confirmed. Both password texts must match, or OK would leave it open
    // with an error box.
    runner.Then([&](widgets::Dialog& dialog) {
      Retype(dialog, CDlgChangePwd::kPassword, "geheim");
      Retype(dialog, CDlgChangePwd::kConfirmation, "geheim");
      Retype(dialog, CDlgChangePwd::kUser, "OPERATOR");
      Click(dialog, widgets::IDOK);
      return ResultOr(dialog, -1);
    });
    // Typing into the user field opens the same dialog, and its OK fills both login fields,
    // whichever one was typed into.
    QTest::keyClick(FindControl<QLineEdit>(page, CPageAdvanced::kUser), Qt::Key_Y);
    EXPECT_EQ(field->text(), "geheim");
    EXPECT_EQ(FindControl<QLineEdit>(page, CPageAdvanced::kUser)->text(), "OPERATOR");
    // OK also changes the text of the two fields from code; a fourth run would mean that this
    // change had opened the dialog again.
    EXPECT_EQ(runner.runs(), 3) << "the sheet and two dialogs, no second one";
    EXPECT_TRUE(sheet.GetButton(widgets::ID_APPLY_NOW)->isEnabled());
    // The answer must be waiting before the click, since Apply asks its save question at once. No
    // keeps the login out of the database, yet the configuration in memory has it afterwards.
    boxes.Answer(widgets::IDNO);
    Click(sheet, widgets::ID_APPLY_NOW);
  });
  EXPECT_EQ(config.sCSTAPassword, "geheim");
  EXPECT_EQ(config.sCSTAUser, "OPERATOR");
}

TEST_P(AdvancedPageTest, TypingANewPasswordReplacesTheOldOne) {
  LoadConfig();
  RunOnAdvanced([&](CQVRSheet& sheet, CPageAdvanced& page) {
    auto* field = FindControl<QLineEdit>(page, CPageAdvanced::kPassword);
    runner.Then([&](widgets::Dialog& dialog) {
      // Lets the posted focus and selection events run before they are checked.
      PumpPostedEvents();
      auto* password = FindControl<QLineEdit>(dialog, CDlgChangePwd::kPassword);
      EXPECT_EQ(QApplication::focusWidget(), password);
      EXPECT_TRUE(password->hasSelectedText());
      EXPECT_FALSE(SaveScreenshot(dialog, "change-password-selected").empty());
      // Typed without clearing the field first: only the selection makes "neu" replace the old
      // password. Without it the text would be added to the old one and differ from the
      // confirmation.
      QTest::keyClicks(password, "neu");
      auto* confirmation = FindControl<QLineEdit>(dialog, CDlgChangePwd::kConfirmation);
      confirmation->setFocus();
      QTest::keyClicks(confirmation, "neu");
      password->setFocus();  // entered again: nothing selected, the caret at the end
      PumpPostedEvents();
      EXPECT_FALSE(password->hasSelectedText());
      Click(dialog, widgets::IDOK);
      return ResultOr(dialog, -1);
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text(), "neu");
    EXPECT_TRUE(sheet.GetButton(widgets::ID_APPLY_NOW)->isEnabled());
  });
  // No Apply is clicked in this run, so no save question can add a box and the list must be empty.
  EXPECT_TRUE(boxes.boxes().empty()) << "no \"The passwords do not match\"";
}

TEST_P(AdvancedPageTest, ChangePasswordDialogComparesBothTexts) {
  struct Case {
    const char* preset;
    const char* password;  // null: left as preset
    const char* confirmation;
    bool closes;
  };
  // The first case fails because only the password field is filled from the preset; with an empty
  // preset both fields are equal and OK closes. "Secret" against "secret" shows that the
  // comparison heeds case.
  const Case cases[] = {
      {"52419", nullptr, nullptr, false},  // the confirmation starts empty
      {"", nullptr, nullptr, true},
      {"", "Secret", "secret", false},
      {"", "Secret", "Secret", true},
  };
  for (const Case& c : cases) {
    CDlgChangePwd dialog;
    // The members are set before DoModal, as the caller of the dialog would, so that the controls
    // start with them.
    dialog.m_strPassword = c.preset;
    dialog.m_strUser = "";
    runner.Then([&](widgets::Dialog&) {
      if (c.password != nullptr) {
        Retype(dialog, CDlgChangePwd::kPassword, c.password);
        Retype(dialog, CDlgChangePwd::kConfirmation, c.confirmation);
      }
      Click(dialog, widgets::IDOK);
      const int result = ResultOr(dialog, widgets::IDCANCEL);
      // A refused OK leaves the dialog open, and it has to be ended here. Cancel makes DoModal
      // return something other than IDOK, which the check below reads as not closed.
      if (!dialog.IsEnding()) dialog.EndDialog(widgets::IDCANCEL);
      return result;
    });
    const std::size_t before = boxes.boxes().size();
    EXPECT_EQ(dialog.DoModal() == widgets::IDOK, c.closes) << c.preset;
    EXPECT_EQ(boxes.boxes().size(), before + (c.closes ? 0 : 1));
    if (!c.closes) {
      EXPECT_EQ(boxes.boxes().back().text, Text(kStrPasswordsDiffer));
    }
  }
}

// Both languages are needed, as the expected box texts differ between them.
INSTANTIATE_TEST_SUITE_P(Languages, AdvancedPageTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
