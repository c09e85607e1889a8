// The sheet's start-up: the address prompt when this PC has none, the closing messages of a
// database that cannot be written or read, and the help of the selected page.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "applet_fixture.h"
#include "korvane/applet/qvr_sheet.h"
#include "korvane/applet/sheet_help.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/locations.h"
#include "korvane/widgets/enter_ip_dialog.h"
#include "korvane/widgets/help_browser.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::applet {
namespace {

using korvane::testing::FindControl;
using korvane::testing::ResultOr;
using korvane::testing::SaveScreenshot;
using testing::AppletTest;
using testing::Click;

// The dialogs are scripted: a step queued with runner.Then answers one dialog run. Steps are used
// in the order they were queued, so AnswerAddress has to come before OpenSheet, which queues the
// step for the sheet itself.
class SheetStartupTest : public AppletTest {
 protected:
  // Opens the sheet, expecting it to show its pages or to close at start-up (the scripted
  // runner fails the test on a run it did not expect); true when it showed them.
  bool OpenSheet(bool expectShown) {
    CQVRSheet sheet(config);
    bool shown = false;
    if (expectShown) {
      runner.Then([&](widgets::Dialog& dialog) {
        // Compares addresses, so a run of another dialog, such as the address prompt, does not
        // count as the sheet being shown.
        shown = &dialog == &sheet;
        return widgets::IDCANCEL;
      });
    }
    sheet.DoModal();
    return shown;
  }
  // Enters the address (0: leaves the control blank), or cancels when there is none.
  void AnswerAddress(std::optional<std::uint32_t> address) {
    // The address is captured by value because the step runs later, from within OpenSheet, when
    // this function has returned.
    runner.Then([this, address](widgets::Dialog& dialog) {
      EXPECT_NE(dynamic_cast<widgets::CDlgEnterIP*>(&dialog), nullptr);
      EXPECT_FALSE(SaveScreenshot(dialog, "enter-ip").empty());
      if (!address) {
        Click(dialog, widgets::IDCANCEL);
      } else {
        auto* edit = FindControl<widgets::IpAddressEdit>(dialog, widgets::CDlgEnterIP::kAddressId);
        // For 0 the control is left untouched and OK is clicked on a blank field, which differs
        // from typing an address of zeros.
        if (*address != 0) edit->SetAddress(*address);
        Click(dialog, widgets::IDOK);
      }
      return ResultOr(dialog, widgets::IDCANCEL);
    });
  }

  // Loopback is the one address of this PC, which counts as having none.
  platform::FakeHostAddresses lonely{"lonely-pc", {0x7F000001}};
};

TEST_P(SheetStartupTest, APcWithoutAddressAsksForOne) {
  // Has to be in place before LoadConfig, which sets bNoIPAddress from the addresses it finds.
  platform::ScopedHostAddressesForTest onlyLoopback(lonely);
  struct Case {
    const char* name;
    std::optional<std::uint32_t> typed;  // none: Cancel
    // Serves twice: as the expected result of OpenSheet and, as 1 or 0, as the number of rows in
    // the table afterwards.
    bool opens;
  };
  const Case cases[] = {
      {"cancel", std::nullopt, false},
      {"blank", 0, false},
      {"loopback", 0x7F000001, false},
      {"an address", 0x0A010203, true},
  };
  for (const Case& c : cases) {
    config.iSystem = 8;  // what a row made without the first-run defaults would get
    LoadConfig();
    // The order of the cases matters. The first three leave the table empty, so the next load
    // again finds no address; the accepted address stores a row and therefore comes last.
    ASSERT_TRUE(config.bNoIPAddress) << c.name;
    AnswerAddress(c.typed);
    EXPECT_EQ(OpenSheet(c.opens), c.opens) << c.name;
    // A cancelled or refused prompt must not leave a half-made row behind.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR"), c.opens ? 1 : 0) << c.name;
  }
  EXPECT_FALSE(config.bNoIPAddress);
  EXPECT_EQ(config.dwOwnIPAddress, 0x0A010203u);
  // The 8 set before each load must not reach the row: 5 shows that the defaults were applied when
  // the address was accepted.
  EXPECT_EQ(Scalar("SELECT iSystem FROM QVR WHERE cntBox = 0"), 5) << "first-run defaults";
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_P(SheetStartupTest, ADatabaseThatCannotBeWrittenOrReadClosesTheSheet) {
  LoadConfig();
  // Set after LoadConfig, since loading sets the flag itself.
  config.bDatabaseReadOnly = true;  // what Load finds for a write-protected file
  // With false no step is queued for the sheet, so showing its pages would fail the test.
  EXPECT_FALSE(OpenSheet(false));
  EXPECT_EQ(BoxTexts(), std::vector<QString>{Text(kStrDatabaseReadOnly)});

  config.bDatabaseReadOnly = false;
  config.bDatabaseRead = false;
  EXPECT_FALSE(OpenSheet(false));
  EXPECT_EQ(BoxTexts().back(), Text(kStrDatabaseNotRead));

  config.bDatabaseReadOnly = true;
  EXPECT_FALSE(OpenSheet(false));
  // Three runs gave three boxes, so the last run showed one message although both flags called for
  // one; the read-only message wins.
  EXPECT_EQ(boxes.boxes().size(), 3u) << "one message when both hold";
  EXPECT_EQ(BoxTexts().back(), Text(kStrDatabaseReadOnly));
}

TEST_P(SheetStartupTest, HelpStartsTheBrowserWithThePagesTopic) {
  LoadConfig();
  korvane::testing::RecordingProcessLauncher launcher;
  CQVRSheet sheet(config);
  const QString noHelp = GetParam() == widgets::Language::German ? "Es ist keine Hilfe installiert."
                                                                 : "No help is installed.";
  // The step goes through three stages while the sheet is open: no browser registered, a browser
  // but no pages, and both present. Each stage builds on the one before.
  runner.Then([&](widgets::Dialog&) {
    Click(sheet, widgets::ID_HELP);
    EXPECT_TRUE(launcher.launches().empty()) << "no browser registered";
    EXPECT_EQ(BoxTexts(), std::vector<QString>{noHelp});

    platform::RegKey key;
    platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, widgets::kBrowserKey, &key);
    key.SetString("", "/usr/bin/browser");
    Click(sheet, widgets::ID_HELP);
    EXPECT_TRUE(launcher.launches().empty()) << "no page installed";
    // One message more than before: a registered browser does not help without an installed page.
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_FALSE(SaveScreenshot(sheet, "no-help").empty());

    EXPECT_TRUE(widgets::InstallHelpPages(KORVANE_HELP_TREE));
    EXPECT_TRUE(sheet.SetActivePage(CQVRSheet::kAdvanced));
    Click(sheet, widgets::ID_HELP);
    // F1 in a field of the page opens the same page's help.
    FindControl<QWidget>(sheet.AdvancedPage(), CPageAdvanced::kInvokeTimeout)->setFocus();
    // Sent to the widget that has the focus, as a real key press would be, so the test also covers
    // the way from the field to the page's help.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    return ResultOr(sheet, widgets::IDCANCEL);
  });
  sheet.DoModal();
  const std::string windows = platform::WindowsDirectory().string();
  // Without a setup language the user interface's own chooses the folder.
  const std::string folder = GetParam() == widgets::Language::German ? "DE" : "EN";
  const std::vector<std::string> advanced{"/usr/bin/browser",
                                          "file://" + windows + "/Help/Palvex TAPI/" + folder +
                                              "/QuarnMN/index.htm?single=true&context="
                                              "tapiquarnmultinode&topic=IDD_ADVANCED"};
  // One launch from the Help button and one from F1, with equal arguments. The two earlier clicks
  // added none.
  EXPECT_EQ(launcher.launches(), (std::vector<std::vector<std::string>>{advanced, advanced}));

  SetRegistryString("Xelt_3rd", "SetupUserLng", "GB");
  EXPECT_EQ(SheetHelpAddress(config, CQVRSheet::kAdvanced),
            "file://" + windows +
                "/Help/Palvex TAPI/EN/QuarnMN/index.htm?single=true&context="
                "tapiquarnmultinode&topic=IDD_ADVANCED")
      << "a setup language other than German: English, whatever the user interface's";

  SetRegistryString("Xelt_3rd", "PalvexQuarn", "No");
  SetRegistryString("Xelt_3rd", "SetupUserLng", "D");
  // The number 9 gives the General topic, so a page number without a topic of its own still leads
  // to a valid address. "No" for PalvexQuarn selects the Kedmar folder.
  EXPECT_EQ(SheetHelpAddress(config, 9),
            "file://" + windows +
                "/Help/Palvex TAPI/DE/Kedmar/index.htm?single=true&context=tapikedmar"
                "&topic=IDD_GENERAL");
  SetRegistryString("Xelt_3rd", "PalvexQuarn", "Yes");
  // The system type chooses between the two Quarn folders: 6 leads to QuarnSN.
  config.iSystem = 6;
  EXPECT_EQ(SheetHelpAddress(config, CQVRSheet::kFirewall),
            "file://" + windows +
                "/Help/Palvex TAPI/DE/QuarnSN/index.htm?single=true&context="
                "tapiquarnsinglenode&topic=IDD_CTI_FIREWALL");
}

// Each page's Help, in every folder and language the settings choose, names a page of the
// installed tree that holds the page's topic.
TEST_P(SheetStartupTest, EveryHelpAddressNamesAnInstalledPageWithItsTopic) {
  LoadConfig();
  ASSERT_TRUE(widgets::InstallHelpPages(KORVANE_HELP_TREE));
  struct Setting {
    const char* palvexQuarn;
    std::int32_t system;
  };
  for (const char* language : {"D", "E"}) {
    // Two languages times three settings make six rounds, and each goes through the pages from
    // kGeneral to kVersion.
    for (const Setting setting : {Setting{"No", 5}, Setting{"Yes", 5}, Setting{"Yes", 6}}) {
      SetRegistryString("Xelt_3rd", "SetupUserLng", language);
      SetRegistryString("Xelt_3rd", "PalvexQuarn", setting.palvexQuarn);
      config.iSystem = setting.system;
      // Counts through the page constants, so they have to stay consecutive.
      for (int page = CQVRSheet::kGeneral; page <= CQVRSheet::kVersion; ++page) {
        const std::string below = SheetHelpPage(config, page);
        // "&topic=" has 7 characters, so adding 7 moves to the topic itself:
        // "...&topic=IDD_ADVANCED" gives IDD_ADVANCED. This needs the topic to be the last
        // parameter.
        const std::string topic = below.substr(below.find("&topic=") + 7);
        // What stands before the question mark is the path of the file below the Windows
        // directory.
        std::ifstream in(platform::WindowsDirectory().string() + below.substr(0, below.find('?')));
        ASSERT_TRUE(in.is_open()) << below;
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The closing quote is part of the search, so an id that merely begins with the topic does
        // not match.
        EXPECT_NE(text.find("id=\"" + topic + "\""), std::string::npos) << below;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetStartupTest,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::LanguageName);

}  // namespace
}  // namespace korvane::applet
