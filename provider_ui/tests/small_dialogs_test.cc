// The separator, insert-line and insert-node dialogs run modally under QtTest input, with
// their entries posted to a target window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "korvane/provider_config/node_id_info.h"
#include "korvane/provider_config/station.h"
#include "korvane/provider_ui/dlg_change_pwd.h"
#include "korvane/provider_ui/dlg_ids.h"
#include "korvane/provider_ui/dlg_lines.h"
#include "korvane/provider_ui/dlg_sep.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "target_window.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;
using testing::ResultOr;
using widgets::Dialog;
using widgets::IDCANCEL;
using widgets::IDOK;

// Drives each dialog as a user would: a test queues a step on the modal runner, DoModal() runs it
// on the shown dialog, and the step types, clicks and returns the dialog's result. Accepted
// entries are posted to a target window and collected with Take() after the dialog has closed,
// while refusals show up as recorded message boxes. Typing here clears the field first, so it
// replaces the old text, and an empty text just empties the field. The suite runs once per
// language and compares prompts through LoadString, so no wording is fixed in the tests.
void Type(Dialog& dialog, int id, const char* text) {
  auto* edit = FindControl<QLineEdit>(dialog, id);
  ASSERT_NE(edit, nullptr) << id;
  edit->clear();
  QTest::keyClicks(edit, text);
}

// Every case gets a new fixture, so the boxes, the runner and both targets start empty. The module
// string table is shared by the whole process; it is set for the life of the case and put back to
// null so that later tests do not inherit it.
class SmallDialogsTest : public ::testing::TestWithParam<widgets::Language> {
 protected:
  SmallDialogsTest() : language(GetParam()) { widgets::SetModuleStringTable(&ProviderUiStrings()); }
  ~SmallDialogsTest() override { widgets::SetModuleStringTable(nullptr); }

  std::vector<QString> Shown() const {
    std::vector<QString> texts;
    for (const auto& box : boxes.boxes()) texts.push_back(box.text);
    return texts;
  }

  testing::FixedLanguage language;
  testing::RecordingMessageBoxes boxes;
  testing::ScriptedModalRunner runner;
  // Each target keeps only messages of its own kind; the payload type has to match too, or the
  // kept entry is null.
  testing::TargetWindow<provider::CStation> lines{widgets::WM_INSERT_LINE};
  testing::TargetWindow<provider::CNodeIDInfo> nodes{widgets::WM_INSERT_NODE};
};

TEST_P(SmallDialogsTest, TheSeparatorIsTheChosenItemsCharacter) {
  CDlgSep dialog;
  // The order of the list items decides the result: choosing index 1, for example, must give a
  // tab.
  const struct {
    int index;
    char separator;
  } picks[] = {{0, ' '}, {1, '\t'}, {2, ';'}, {3, '|'}, {4, '$'}, {5, '%'}};
  // One dialog object is run six times. The preselection check in each run shows that an earlier
  // choice is not carried over: after the run that picked index 3, the list starts at 0 again.
  for (const auto& pick : picks) {
    runner.Then([&](Dialog& shown) {
      auto* list = FindControl<QComboBox>(shown, CDlgSep::kSeparatorListId);
      EXPECT_EQ(list->count(), 6);
      EXPECT_EQ(list->currentIndex(), 0) << "the first is preselected";
      if (pick.index == 2) testing::SaveScreenshot(shown, "separator");
      list->setCurrentIndex(pick.index);
      testing::ClickButton(shown, IDOK);
      return ResultOr(shown, -1);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_cSeparator, pick.separator) << pick.index;
  }
}

// Apply and OK both post the line when it is accepted, but only OK then closes the dialog. The
// steps go through one accepted line, two refused ones and a corrected one, so two payloads and
// two prompts are expected, each in order.
TEST_P(SmallDialogsTest, InsertLinePostsEachAcceptedLineAndExplainsTheOthers) {
  CDlgLines dialog;
  dialog.SetTargetWindow(&lines);
  runner.Then([&](Dialog& shown) {
    EXPECT_EQ(shown.focusWidget(), shown.GetDlgItem(CDlgLines::kCallNumberId));
    Type(shown, CDlgLines::kCallNumberId, "123#");
    Type(shown, CDlgLines::kNameId, "Empfang");
    testing::ClickButton(shown, CDlgLines::kApplyId);
    EXPECT_EQ(FindControl<QLineEdit>(shown, CDlgLines::kCallNumberId)->text(), "")
        << "emptied for the next one";
    // The hyphen is refused although the "#" in "123#" was accepted, which gives the first prompt.
    // The next OK has a valid number but no name and gives the second.
    Type(shown, CDlgLines::kCallNumberId, "12-3");
    Type(shown, CDlgLines::kNameId, "Meier");
    testing::ClickButton(shown, IDOK);
    Type(shown, CDlgLines::kCallNumberId, "4711");
    Type(shown, CDlgLines::kNameId, "");
    testing::SaveScreenshot(shown, "insert-line");
    testing::ClickButton(shown, IDOK);
    EXPECT_FALSE(shown.IsEnding()) << "refused lines keep it open";
    // Only the name is typed again; the number 4711 is still in its field after the refusal.
    Type(shown, CDlgLines::kNameId, "Huber");
    testing::ClickButton(shown, IDOK);
    return ResultOr(shown, -1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Shown(), (std::vector<QString>{widgets::LoadString(IDS_CALLNUMBER_CHARS),
                                           widgets::LoadString(IDS_CALLNUMBER_NAME_EMPTY)}));
  const auto posted = lines.Take();
  ASSERT_EQ(posted.size(), 2u);
  // A payload of another type arrives as null, so both are checked before they are dereferenced.
  ASSERT_TRUE(posted[0] && posted[1]);
  EXPECT_EQ(posted[0]->m_strID, "123#");
  EXPECT_EQ(posted[0]->m_strName, "Empfang");
  EXPECT_EQ(posted[0]->m_dwFlag, 0u);
  EXPECT_EQ(posted[0]->m_bChanged, 1);
  EXPECT_EQ(posted[1]->m_strID, "4711");
}

// With no target set, even a complete line is not accepted: OK shows the prompt for an empty entry
// and leaves the dialog open, so Escape is needed to end it with IDCANCEL.
TEST_P(SmallDialogsTest, InsertLineWithoutATargetPostsNothing) {
  CDlgLines dialog;
  runner.Then([&](Dialog& shown) {
    Type(shown, CDlgLines::kCallNumberId, "1");
    Type(shown, CDlgLines::kNameId, "a");
    testing::ClickButton(shown, IDOK);
    EXPECT_FALSE(shown.IsEnding());
    QTest::keyClick(&shown, Qt::Key_Escape);
    return ResultOr(shown, -1);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(Shown(), std::vector<QString>{widgets::LoadString(IDS_CALLNUMBER_NAME_EMPTY)});
}

TEST_P(SmallDialogsTest, InsertNodePostsNodeEntriesAndRefusesANodeIdThatIsNoNumber) {
  CDlgIDs dialog;
  dialog.SetTargetWindow(&nodes);
  runner.Then([&](Dialog& shown) {
    auto& ids = static_cast<CDlgIDs&>(shown);
    // "abc" brings up one prompt and posts nothing, which is why three clicks leave only two
    // payloads. The port typed here stays in its field for both accepted entries.
    Type(shown, CDlgIDs::kNodeIdId, "abc");
    Type(shown, CDlgIDs::kPortId, "8001");
    testing::ClickButton(shown, CDlgIDs::kApplyId);
    EXPECT_EQ(boxes.boxes().size(), 1u) << "the positive-integer prompt";
    Type(shown, CDlgIDs::kNodeIdId, "12");
    ids.m_ctrlIP->SetAddress(0x0A000001);
    testing::SaveScreenshot(shown, "insert-node");
    testing::ClickButton(shown, CDlgIDs::kApplyId);
    // Unlike the line dialog, Apply leaves the entry in place, so the ID has to be changed to 13
    // before OK or node 12 would be posted again.
    EXPECT_EQ(FindControl<QLineEdit>(shown, CDlgIDs::kNodeIdId)->text(), "12") << "kept";
    Type(shown, CDlgIDs::kNodeIdId, "13");
    testing::ClickButton(shown, IDOK);
    return ResultOr(shown, -1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const auto posted = nodes.Take();
  ASSERT_EQ(posted.size(), 2u);
  ASSERT_TRUE(posted[0] && posted[1]);
  EXPECT_EQ(posted[0]->nVNodeID, 12);
  EXPECT_EQ(posted[0]->m_iIPPort, 8001);
  EXPECT_EQ(posted[0]->m_dwIPAddress, 0x0A000001u);
  EXPECT_EQ(posted[0]->m_bChanged, 1);
  EXPECT_EQ(posted[0]->m_cntQVR, -1) << "no database row yet";
  EXPECT_EQ(posted[0]->m_cntTSPQVRLink, -1);
  EXPECT_EQ(posted[1]->nVNodeID, 13);
}

// The two texts are compared exactly, and a mismatch shows a prompt and keeps the dialog open. Two
// empty texts count as equal, so an empty password is accepted.
TEST_P(SmallDialogsTest, ChangePasswordClosesOnlyOnEqualTexts) {
  CDlgChangePwd dialog;
  runner.Then([&](Dialog& shown) {
    Type(shown, CDlgChangePwd::kNewPasswordId, "Abc");
    Type(shown, CDlgChangePwd::kConfirmationId, "abc");
    testing::SaveScreenshot(shown, "change-password");
    testing::ClickButton(shown, IDOK);
    EXPECT_FALSE(shown.IsEnding()) << "letter case counts";
    // Retyping the confirmation alone is enough, because the refusal left the new password in its
    // field.
    Type(shown, CDlgChangePwd::kConfirmationId, "Abc");
    testing::ClickButton(shown, IDOK);
    return ResultOr(shown, -1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Shown(), std::vector<QString>{widgets::LoadString(IDS_PASSWORDS_DIFFER)});
  EXPECT_EQ(dialog.m_strNewPassword, "Abc");

  // The same dialog object runs again, so the empty result must replace the "Abc" kept from the
  // first run.
  runner.Then([&](Dialog& shown) {
    Type(shown, CDlgChangePwd::kNewPasswordId, "");
    Type(shown, CDlgChangePwd::kConfirmationId, "");
    testing::ClickButton(shown, IDOK);
    return ResultOr(shown, -1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK) << "two empty texts";
  EXPECT_EQ(dialog.m_strNewPassword, "");
}

// Value-parameterized tests run only through an instantiation; this one runs every case above for
// each language and names it after the language.
INSTANTIATE_TEST_SUITE_P(Languages, SmallDialogsTest, testing::BothLanguages(),
                         testing::LanguageCaseName);

}  // namespace
}  // namespace korvane::provider_ui
