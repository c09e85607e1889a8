// One run of the tool in process, as the program runs it: the host's addresses from a
// fake resolver, the registry in the test's own files, the dialogs answered through the
// modal runner, the trace captured.
#include "tarnop_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "about_dlg.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/trace.h"
#include "korvane/tarnop/ip_address.h"
#include "korvane/tarnop/settings_registry.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/enter_ip_dialog.h"
#include "korvane/widgets/ip_address_edit.h"
#include "tarnop_app.h"

namespace korvane::tarnop {
namespace {

using testing::FindControl;
using testing::ResultOr;
using widgets::Dialog;
using widgets::IDCANCEL;
using widgets::IDOK;

// Gives nothing both when the key is missing and when only the value is, so a check for "nothing
// written" holds in either case.
std::optional<std::string> StoredText(std::string_view subkey) {
  const std::optional<platform::RegKey> key = OpenSettingsKey(subkey);
  std::string text;
  if (!key || key->QueryString("IP_ADDRESS", &text) != platform::ERROR_SUCCESS) return {};
  return text;
}

std::optional<std::uint32_t> StoredSelection() {
  const std::optional<platform::RegKey> key = OpenSettingsKey();
  std::uint32_t value = 0;
  if (!key || key->QueryDword("SelectedIP", &value) != platform::ERROR_SUCCESS) return {};
  return value;
}

// Puts a fake host, a trace capture, scripted dialog answers and recorded message boxes around one
// run of the program. A test sets host.addresses, queues its answers in the order the dialogs will
// appear, calls Run and then checks the registry and what was recorded. The answers have to be
// queued first, because the dialogs run inside InitInstance.
class TarnopRunTest : public ::testing::Test {
 protected:
  TarnopRunTest() : scopedHost(host) {}

  void Run(std::vector<std::string> arguments) {
    CTarnopApp app(std::move(arguments));
    // InitInstance returns false however the dialog ended, so the result says nothing about the
    // choice made.
    EXPECT_FALSE(app.InitInstance()) << "no loop of its own";
  }
  // The next run is the main dialog: checks it and presses the button.
  void ThenMainDialog(int button, const char* selectedText) {
    // The answer runs later, inside Run, so it captures by value. For selectedText that copies
    // only the pointer: pass a string literal or other text that lives until then.
    runner.Then([=](Dialog& shown) {
      auto* dialog = dynamic_cast<CTarnopDlg*>(&shown);
      EXPECT_NE(dialog, nullptr) << "the main dialog";
      // EXPECT_NE does not stop the answer, so a wrong dialog is cancelled here before the null
      // pointer is used.
      if (dialog == nullptr) return IDCANCEL;
      EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
      EXPECT_EQ(dialog->AddressList().currentText(), selectedText);
      if (button == IDOK) {
        testing::ClickButton(*dialog, IDOK);
      } else {
        // A button other than IDOK is played as the Escape key.
        QTest::keyClick(dialog, Qt::Key_Escape);
      }
      return ResultOr(*dialog, -1);
    });
  }
  // The next run is the enter-IP dialog: types the address and presses OK.
  void ThenEnterIp(const char* typed) {
    runner.Then([=](Dialog& shown) {
      EXPECT_NE(dynamic_cast<widgets::CDlgEnterIP*>(&shown), nullptr) << "the enter-IP dialog";
      EXPECT_TRUE(shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "the tool's choice";
      auto* address = FindControl<widgets::IpAddressEdit>(shown, widgets::CDlgEnterIP::kAddressId);
      if (address == nullptr) return IDCANCEL;
      // The text goes in through the address control, as a user would type it, and not by setting
      // the number directly.
      testing::TypeIpAddress(*address, typed);
      testing::ClickButton(shown, IDOK);
      return ResultOr(shown, -1);
    });
  }
  void ExpectNothingWritten() {
    EXPECT_FALSE(StoredSelection());
    for (const char* subkey : {"Xelt_3rd", "QVR", "ZIV"})
      EXPECT_FALSE(StoredText(subkey)) << subkey;
  }
  void ExpectWritten(std::uint32_t address, const std::string& text) {
    EXPECT_EQ(StoredSelection(), address);
    for (const char* subkey : {"Xelt_3rd", "QVR", "ZIV"})
      EXPECT_EQ(StoredText(subkey), text) << subkey;
  }

  // Stays ahead of scopedHost, which is constructed from it: members are built in this order and
  // destroyed in reverse, so the fake outlives its use.
  platform::FakeHostAddresses host{"pc1"};
  platform::ScopedHostAddressesForTest scopedHost;
  platform::TraceCaptureForTest trace;
  testing::ScriptedModalRunner runner;
  testing::RecordingMessageBoxes boxes;
};

constexpr std::uint32_t kReal = 0xC0A8010A;  // 192.168.1.10
const std::vector<std::string> kSetup = {"-Setup"};
const std::string kOneFound = "Tarnop: Number of IP addresses found: 1. Exitting...\n";

// With the switch and a single address there is nothing to choose. The trace line is then the only
// sign of the run.
TEST_F(TarnopRunTest, OneAddressWithSetupEndsUnseenAndWritesNothing) {
  host.addresses = {kReal};
  Run(kSetup);
  EXPECT_EQ(runner.runs(), 0) << "no dialog";
  ExpectNothingWritten();
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{kOneFound});
}

TEST_F(TarnopRunTest, OneAddressWithoutTheSwitchIsShownAndOkWritesAllFourValues) {
  host.addresses = {kReal};
  ThenMainDialog(IDOK, "192.168.1.10");
  // The extra word makes the joined text "Setup now", which is not the switch, so even a single
  // address is shown.
  Run({"-Setup", "now"});
  EXPECT_EQ(runner.runs(), 1);
  ExpectWritten(kReal, "192.168.1.10");
  EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(TarnopRunTest, TwoAddressesWithSetupAreShownAndCancelWritesNothing) {
  host.addresses = {0xC0A80002, 0x0A010101};
  ThenMainDialog(IDCANCEL, "10.1.1.1");
  Run(kSetup);
  EXPECT_EQ(runner.runs(), 1);
  ExpectNothingWritten();
}

TEST_F(TarnopRunTest, OnlyLoopbackAsksForTheAddressAndNeverShowsTheMainDialog) {
  // The run without the switch goes first. It leaves no trace line, so the second run can expect
  // exactly one.
  for (const bool setup : {false, true}) {
    SCOPED_TRACE(setup ? "-Setup" : "no switch");
    // 127.0.1.1: where a Debian hosts file puts the host name.
    host.addresses = {setup ? 0x7F000101u : 0x7F000001u};
    ThenEnterIp("10.0.0.5");
    Run(setup ? kSetup : std::vector<std::string>{});
    ExpectWritten(0x0A000005, "10.0.0.5");
    EXPECT_EQ(trace.Lines(),
              setup ? std::vector<std::string>{kOneFound} : std::vector<std::string>{})
        << "with the switch the trace line follows";
  }
  EXPECT_EQ(runner.runs(), 2) << "one enter-IP dialog per run, no main dialog";
}

// Other PCs cannot reach this one at a loopback address: it is neither offered nor
// preselected, even where it was stored before, and one typed in is not stored.
TEST_F(TarnopRunTest, NoLoopbackAddressIsOfferedOrStored) {
  // The usable address stands between two loopback ones, so the single list entry expected below
  // shows that both were left out, wherever they stand.
  host.addresses = {0x7F000101u, kReal, 0x7F000001u};
  ASSERT_TRUE(WriteSettingDword("SelectedIP", 0x7F000001u));
  runner.Then([](Dialog& shown) {
    auto* dialog = dynamic_cast<CTarnopDlg*>(&shown);
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return IDCANCEL;
    EXPECT_EQ(dialog->AddressList().count(), 1);
    EXPECT_EQ(dialog->AddressList().currentText(), "192.168.1.10");
    testing::ClickButton(*dialog, IDOK);
    return ResultOr(*dialog, -1);
  });
  Run({});
  ExpectWritten(kReal, "192.168.1.10");
  EXPECT_TRUE(boxes.boxes().empty());

  // Now only a loopback address is left, so each run asks for one. The loopback address and the
  // empty text are both refused, and the selection stored by the first run stays.
  host.addresses = {0x7F000101u};
  for (const char* typed : {"127.0.0.1", ""}) {
    ThenEnterIp(typed);
    Run({});
    ExpectWritten(kReal, "192.168.1.10");  // what was stored stays
  }
  // Two runs with two boxes each make 4. This is an ASSERT because the lines below index into the
  // list.
  ASSERT_EQ(boxes.boxes().size(), 4u) << "no usable address, then the typed one refused";
  EXPECT_NE(boxes.boxes()[0].text.indexOf("Please enter the address"), -1);
  EXPECT_NE(boxes.boxes()[1].text.indexOf("Nothing was stored"), -1);
}

TEST_F(TarnopRunTest, AHostWithoutNameOrAddressesAsksAndCancelWritesNothing) {
  host.name.clear();
  // An address is set all the same, so it is the empty host name alone that leads to the question.
  host.addresses = {kReal};
  runner.Then([](Dialog& shown) {
    EXPECT_NE(dynamic_cast<widgets::CDlgEnterIP*>(&shown), nullptr);
    QTest::keyClick(&shown, Qt::Key_Escape);
    return ResultOr(shown, -1);
  });
  Run({});
  EXPECT_EQ(runner.runs(), 1);
  ExpectNothingWritten();
}

TEST_F(TarnopRunTest, TheStoredSelectionIsPreselectedElseTheFirstText) {
  host.addresses = {0xC0A80002, 0x0A010101};
  ASSERT_TRUE(WriteSettingDword("SelectedIP", 0x0A000009));  // not among them
  ThenMainDialog(IDCANCEL, "10.1.1.1");
  Run({});
  ASSERT_TRUE(WriteSettingDword("SelectedIP", 0xC0A80002));
  ThenMainDialog(IDOK, "192.168.0.2");
  Run({});
  ExpectWritten(0xC0A80002, "192.168.0.2");
}

// Runs its test once for each language given by the instantiation at the end, and names the cases
// after the language.
class TarnopScreenshotTest : public ::testing::TestWithParam<widgets::Language> {
 protected:
  TarnopScreenshotTest() : language(GetParam()), scopedHost(host) {}

  // Declared first, so the language is in place before the other members are built and is given up
  // last.
  testing::FixedLanguage language;
  platform::FakeHostAddresses host{"pc1"};
  platform::ScopedHostAddressesForTest scopedHost;
  testing::ScriptedModalRunner runner;
  testing::RecordingMessageBoxes boxes;
};

TEST_P(TarnopScreenshotTest, TheMainDialogAndItsAboutBox) {
  host.addresses = {kReal, 0x0A010101};
  CTarnopApp app({});  // installs the tool's texts
  // The answers are used in the order queued, but the second one runs inside the first:
  // OnSysCommand opens the About box while the main dialog is still up. The third belongs to the
  // second InitInstance.
  runner.Then([](Dialog& shown) {
    auto& dialog = static_cast<CTarnopDlg&>(shown);
    EXPECT_TRUE(dialog.HasAboutItem());
    EXPECT_EQ(dialog.AddressList().count(), 2);
    testing::SaveScreenshot(dialog, "select-ip");
    dialog.OnSysCommand(CTarnopDlg::IDM_ABOUTBOX | 0x3);  // the low four bits do not count
    return IDCANCEL;
  });
  runner.Then([](Dialog& shown) {
    EXPECT_NE(dynamic_cast<CAboutDlg*>(&shown), nullptr);
    EXPECT_EQ(shown.windowTitle(), QString::fromUtf8("Info über Tarnop")) << "German only";
    testing::SaveScreenshot(shown, "about");
    return IDOK;
  });
  runner.Then([](Dialog& shown) {
    testing::SaveScreenshot(shown, "enter-ip");
    return IDCANCEL;
  });
  app.InitInstance();
  // Without addresses the same program object asks for one, which brings up the enter-IP dialog
  // for its picture.
  host.addresses = {};
  app.InitInstance();
  // Main dialog, About box and enter-IP dialog make 3 runs from two InitInstance calls.
  EXPECT_EQ(runner.runs(), 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, TarnopScreenshotTest, testing::BothLanguages(),
                         testing::LanguageCaseName);

}  // namespace
}  // namespace korvane::tarnop
