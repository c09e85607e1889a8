// The enter-IP dialog run modally in both languages: the typed address after OK, 0 for a
// blank control, nothing after Cancel, and topmost only when asked.
#include "korvane/widgets/enter_ip_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::widgets {
namespace {

using testing::FindControl;
using testing::ResultOr;

// The parameter is the UI language, so each test below runs once per language.
class EnterIpDialogTest : public ::testing::TestWithParam<Language> {
 protected:
  // The language is fixed while the fixture is built, before a test body creates its dialog, so
  // the dialog's texts follow it.
  EnterIpDialogTest() : language(GetParam()) {}

  // Runs the dialog, types `typed` into the address control and presses the button.
  int Run(CDlgEnterIP& dialog, const char* typed, int button, const char* screenshot = nullptr) {
    runner.Then([=](Dialog& shown) {
      auto* address = FindControl<IpAddressEdit>(shown, CDlgEnterIP::kAddressId);
      // Checked at every opening: an address accepted in an earlier run must not reappear in the
      // control.
      EXPECT_TRUE(address->IsBlank()) << "starts empty";
      testing::TypeIpAddress(*address, typed);
      // The picture has to be taken before the click, which ends the dialog.
      if (screenshot != nullptr) testing::SaveScreenshot(shown, screenshot);
      testing::ClickButton(shown, button);
      return ResultOr(shown, -1);
    });
    return dialog.DoModal();
  }

  testing::FixedLanguage language;
  testing::ScriptedModalRunner runner;
};

TEST_P(EnterIpDialogTest, OkGivesTheTypedAddressAndABlankControlGivesZero) {
  CDlgEnterIP dialog;
  EXPECT_EQ(Run(dialog, "10.0.0.5", IDOK, "enter-ip"), IDOK);
  EXPECT_EQ(dialog.m_dwIPAddress, 0x0A000005u);
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  EXPECT_EQ(Run(dialog, "", IDOK), IDOK) << "the control is empty again";
  // A blank control overwrites the address of the first run with 0 and does not keep it.
  EXPECT_EQ(dialog.m_dwIPAddress, 0u);

  // 7 marks the member; if Cancel stored the input, it would become 0xC0A8010A instead.
  dialog.m_dwIPAddress = 7;
  EXPECT_EQ(Run(dialog, "192.168.1.10", IDCANCEL), IDCANCEL);
  EXPECT_EQ(dialog.m_dwIPAddress, 7u) << "Cancel takes nothing";
}

TEST_P(EnterIpDialogTest, OnlyTheToolMakesItTopmost) {
  CDlgEnterIP dialog;
  // Must be asked for before the run; the test above shows that the flag is absent without it.
  dialog.SetTopmostOnOpen(true);
  EXPECT_EQ(Run(dialog, "1.2.3.4", IDOK), IDOK);
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Four different parts, so a swapped byte order would show up as a different number.
  EXPECT_EQ(dialog.m_dwIPAddress, 0x01020304u);
}

INSTANTIATE_TEST_SUITE_P(Languages, EnterIpDialogTest, testing::BothLanguages(),
                         testing::LanguageCaseName);

}  // namespace
}  // namespace korvane::widgets
