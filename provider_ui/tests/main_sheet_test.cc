// The provider property sheet: its start (own address, progress, the store's failures), the
// buttons (OK, Apply and the save, Help, Info, context help) and the pages it holds.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <fstream>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_ui/drask_ui_page.h"
#include "korvane/provider_ui/progress_dialog.h"
#include "korvane/provider_ui/tsp_ui_page1.h"
#include "korvane/provider_ui/tsp_ui_page2.h"
#include "korvane/provider_ui/tsp_ui_page3.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/provider_ui/version_info_page.h"
#include "korvane/widgets/help_browser.h"
#include "korvane/widgets/ip_address_edit.h"
#include "sheet_fixture.h"

namespace korvane::provider_ui {
namespace {

using testing::FindControl;
using widgets::Dialog;
using widgets::IDCANCEL;
using widgets::IDNO;
using widgets::IDOK;
using widgets::IDYES;

// Runs the provider's property sheet against scripted answers and checks what it returns, saves,
// launches and shows. Answers for dialogs and message boxes are queued before the call that opens
// them. The tests of the start call DoModal directly, where 0 means that the sheet never came up,
// while the others act on the open sheet through RunSheet. A save is seen in two places: the count
// of notified saves and m_bModified in the settings. Store, boxes and saves carry over within a
// test, so loops reset them or compare with an earlier count.
constexpr const char* kBrowser = "/opt/browser/bin/browser";

// Help and F1 find the browser through this key. ASSERT_EQ leaves just this helper when it fails,
// so the calling test would go on without a registered browser.
void RegisterBrowser() {
  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE,
                                     "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                                     "Paths\\IEXPLORE.EXE",
                                     &key),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("", kBrowser), platform::ERROR_SUCCESS);
}

class MainSheetTest : public ::testing::Test, protected testing::SheetFixture {
 protected:
  // Several tests compare literal English texts such as "&Info", so the language is fixed for as
  // long as the fixture lives.
  testing::FixedLanguage language{widgets::Language::English};
};

TEST_F(MainSheetTest, WithoutAnOwnAddressTheUserMustNameOne) {
  const struct {
    const char* name;
    const char* typed;  // null: Cancel
    int result;
  } cases[] = {{"cancelled", nullptr, 0},
               {"blank", "", 0},
               {"loopback", "127.0.0.1", 0},
               {"an address", "192.168.1.30", IDCANCEL}};
  // A loopback address does not count as the machine's own, so the sheet has to ask for one at its
  // start.
  testing::SetProviderText("IP_ADDRESS", "127.0.0.1");
  for (const auto& c : cases) {
    // Both values are reset for each case, because the store is shared by the whole loop.
    Store().m_bIPFallback = 1;
    Store().m_strPresetIP.clear();
    CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
    sheet.AddPages();
    // This handler answers the address dialog, which comes before the sheet. Cancel, a blank field
    // and a loopback address all end the start with 0.
    runner.Then([&](Dialog& shown) {
      if (c.typed == nullptr) return IDCANCEL;
      testing::TypeIpAddress(*FindControl<widgets::IpAddressEdit>(shown, 2068), c.typed);
      QTest::mouseClick(FindControl<QPushButton>(shown, IDOK), Qt::LeftButton);
      return testing::ResultOr(shown, -1);
    });
    // Only an accepted address lets the sheet itself open, and that takes a second answer. Its
    // IDCANCEL becomes DoModal's result and tells a closed sheet from a start given up with 0.
    if (c.result != 0) {
      runner.Then([](Dialog&) { return IDCANCEL; });  // the sheet itself
    }
    EXPECT_EQ(sheet.DoModal(), c.result) << c.name;
    EXPECT_EQ(Store().m_strPresetIP, c.result != 0 ? "192.168.1.30" : "") << c.name;
    EXPECT_TRUE(boxes.boxes().empty()) << c.name;
  }
  EXPECT_EQ(testing::SavesNotified(), 0);
}

TEST_F(MainSheetTest, AStoreThatFailedAtItsStartEndsTheSheet) {
  // The first two cases differ only in the loaded flag and expect the same message: a failed load
  // is reported first, whatever that flag says. The read message appears when the load did not
  // fail but nothing was loaded.
  const struct {
    int loadFailed;
    int loaded;
    unsigned message;
  } cases[] = {{1, 1, IDS_DATABASE_WRITE_FAILED},
               {1, 0, IDS_DATABASE_WRITE_FAILED},
               {0, 0, IDS_DATABASE_READ_FAILED}};
  for (const auto& c : cases) {
    Store().m_bLoadFailed = c.loadFailed;
    Store().m_bLoaded = c.loaded;
    CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
    sheet.AddPages();
    const std::size_t before = boxes.boxes().size();
    EXPECT_EQ(sheet.DoModal(), 0);
    ASSERT_EQ(boxes.boxes().size(), before + 1);
    EXPECT_EQ(boxes.boxes().back().text, LoadUiString(c.message));
    EXPECT_EQ(boxes.boxes().back().caption, "TSP");
  }
  EXPECT_EQ(runner.runs(), 0) << "nothing was shown";
}

TEST_F(MainSheetTest, OkSavesOnlyAChangeAndApplyAlways) {
  {
    // The block ends this sheet before SaveMainSheet is called, so that save runs without a sheet.
    CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
    EXPECT_EQ(RunSheet(sheet,
                       [&] {
                         // Apply as once a page was marked: the settings' flag is clear.
                         auto* apply = FindControl<QPushButton>(sheet, widgets::ID_APPLY_NOW);
                         // A disabled button ignores the click, and no value was changed that
                         // would have enabled it.
                         apply->setEnabled(true);
                         QTest::mouseClick(apply, Qt::LeftButton);
                         EXPECT_EQ(testing::SavesNotified(), 1) << "Apply saves unchanged values";
                         QTest::mouseClick(FindControl<QPushButton>(sheet, IDOK), Qt::LeftButton);
                       }),
              IDOK);
  }
  EXPECT_EQ(testing::SavesNotified(), 1) << "OK without a change saves nothing";
  EXPECT_TRUE(SaveMainSheet(nullptr)) << "the entry point's save, without asking";
  EXPECT_EQ(testing::SavesNotified(), 2);
  EXPECT_TRUE(boxes.boxes().empty());

  // A change declined on OK: the sheet closes unsaved, the entry point's save asks again.
  CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
  // Queued before the sheet runs, because OK asks whether to save once a value has changed.
  boxes.Answer(IDNO);
  EXPECT_EQ(RunSheet(sheet,
                     [&] {
                       Type(sheet.GeneralPage().GetDlgItem(CTspUiPage1::IDC_IP_PORT), "7002");
                       QTest::mouseClick(FindControl<QPushButton>(sheet, IDOK), Qt::LeftButton);
                     }),
            IDOK);
  EXPECT_EQ(testing::SavesNotified(), 2);
  // Declining leaves the change marked, which is why the next SaveMainSheet asks again instead of
  // saving silently as it did above.
  EXPECT_EQ(settings->m_bModified, 1);
  boxes.Answer(IDYES);
  EXPECT_TRUE(SaveMainSheet(nullptr));
  // Two questions in the whole test: neither Apply nor the save of unchanged values asked. The
  // third save is the one answered with Yes.
  EXPECT_EQ(Texts(),
            (std::vector<QString>{"Save values in the database?", "Save values in the database?"}));
  EXPECT_EQ(testing::SavesNotified(), 3);
  EXPECT_EQ(settings->m_bModified, 0);
}

TEST_F(MainSheetTest, AFailedSaveSaysSoAndKeepsTheChangeMarked) {
  settings->m_bModified = 1;
  // The database file gives way to a directory: the save cannot open it.
  const std::filesystem::path file = configdb::DatabaseFilePath();
  // The database is closed first so that the save has to open the file again, and it then meets a
  // directory under that name.
  Store().CloseDatabase();
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  boxes.Answer(IDYES);
  EXPECT_FALSE(SaveMainSheet(nullptr));
  EXPECT_EQ(Texts(),
            (std::vector<QString>{"Save values in the database?", LoadUiString(IDS_SAVE_FAILED)}));
  EXPECT_EQ(settings->m_bModified, 1) << "the next OK asks and saves again";
}

TEST_F(MainSheetTest, HelpOpensTheSelectedPagesTopicInTheBrowser) {
  const std::string windows = platform::WindowsDirectory().string();
  // The system picks the help tree: 2 leads to QuarnSN, 3 and 5 to QuarnMN. The language picks the
  // folder: "D" gives DE and "GB" gives EN. The topic belongs to the page shown, so a sheet with
  // one preselected line gives IDD_TSPUI_PAGE2 although its tab index is 0.
  const struct {
    const char* name;
    int system;
    const char* language;
    int preselected;  // -1: all pages
    int page;
    bool browser;
    std::string address;
  } cases[] = {
      {"advanced, multi-node", 3, "GB", -1, 1, true,
       "file://" + windows +
           "/Help/Palvex TAPI/EN/QuarnMN/index.htm?single=true&context=tapiquarnmultinode"
           "&topic=IDD_TSPUI_PAGE3"},
      {"general, German, single node", 2, "D", -1, 0, true,
       "file://" + windows +
           "/Help/Palvex TAPI/DE/QuarnSN/index.htm?single=true&context=tapiquarnsinglenode"
           "&topic=IDD_TSPUI_PAGE1"},
      {"one line: the page, not the tab", 5, "GB", 0, 0, true,
       "file://" + windows +
           "/Help/Palvex TAPI/EN/QuarnMN/index.htm?single=true&context=tapiquarnmultinode"
           "&topic=IDD_TSPUI_PAGE2"},
      {"no browser", 3, "GB", -1, 1, false, ""},
  };
  ASSERT_TRUE(widgets::InstallHelpPages(KORVANE_HELP_TREE));
  for (const auto& c : cases) {
    // Removes the browser registered by the case before; without this the last case would still
    // find one.
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft");
    if (c.browser) RegisterBrowser();
    testing::SetProviderText("SetupUserLng", c.language);
    testing::RecordingProcessLauncher launcher;
    CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
    if (c.preselected != -1) sheet.PreselectLine(c.preselected);
    RunSheet(sheet, [&] {
      // The system is set while the sheet is already open, so Help has to read it at the click and
      // not when the sheet is built.
      Store().m_iSystem = c.system;
      sheet.SetActivePage(c.page);
      QTest::mouseClick(FindControl<QPushButton>(sheet, widgets::ID_HELP), Qt::LeftButton);
    });
    if (c.browser) {
      // Exactly one launch with two arguments. The address contains a blank in "Palvex TAPI" and
      // must still arrive as a single argument.
      EXPECT_EQ(launcher.launches(), (std::vector<std::vector<std::string>>{{kBrowser, c.address}}))
          << c.name;
    } else {
      EXPECT_TRUE(launcher.launches().empty()) << c.name;
    }
  }
}

TEST_F(MainSheetTest, F1OpensTheCompiledHelpsPageAtThePagesTopic) {
  testing::SetProviderText("SetupUserLng", "D");
  RegisterBrowser();
  ASSERT_TRUE(widgets::InstallHelpPages(KORVANE_HELP_TREE));
  testing::RecordingProcessLauncher launcher;
  CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
  std::filesystem::path file;
  RunSheet(sheet, [&] {
    Store().m_iSystem = 3;
    sheet.SetActivePage(2);
    // Read while the sheet is open, because the name depends on the system and language in force
    // then: system 3 and "D" give tapi_A_D.chm.
    file = sheet.ContextHelpFile();
    QTest::keyClick(&sheet, Qt::Key_F1);
  });
  EXPECT_EQ(file, platform::WindowsDirectory() / "Help" / "tapi_A_D.chm");
  const std::string page =
      "/Help/Palvex TAPI/DE/QuarnMN/index.htm?single=true&context=tapiquarnmultinode"
      "&topic=IDD_DRASK_UI_PAGE";
  // The .chm name only selects the help. What the browser gets is the installed HTML page, with
  // the topic of the active page.
  EXPECT_EQ(launcher.launches(),
            (std::vector<std::vector<std::string>>{
                {kBrowser, "file://" + platform::WindowsDirectory().string() + page}}));
}

// Every compiled help file and every page's context reach an installed page that holds the
// topic.
TEST_F(MainSheetTest, EveryContextHelpFileAndPageHaveAnInstalledPageWithTheTopic) {
  ASSERT_TRUE(widgets::InstallHelpPages(KORVANE_HELP_TREE));
  const unsigned templates[] = {CTspUiPage1::IDD,  131,  CTspUiPage3::IDD,
                                CDraskUIPage::IDD, 2006, CVersionInfoPage::IDD};
  for (const char* file : {"tapi_V_EN.chm", "tapi_A_EN.chm", "tapi_S_EN.chm", "tapi_V_D.chm",
                           "tapi_A_D.chm", "tapi_S_D.chm"}) {
    for (unsigned pageTemplate : templates) {
      // The context is the page's template number plus 0x20000: 131, which is 0x83, becomes
      // 0x20083.
      const std::string page = CMainSheet::ContextHelpPage(file, 0x20000 + pageTemplate);
      // 7 is the length of "&topic=", so what remains is the bare topic name.
      const std::string topic = page.substr(page.find("&topic=") + 7);
      // Everything from the "?" on is meant for the browser and is no part of the file's path, so
      // it is cut off before the file is opened.
      const auto installed = platform::WindowsDirectory().string() + page.substr(0, page.find('?'));
      std::ifstream in(installed);
      ASSERT_TRUE(in.is_open()) << file << ": " << installed;
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      // An existing file is not enough: the page must carry the topic as an id. This is checked
      // for each of the six files with each of the six templates.
      EXPECT_NE(text.find("id=\"" + topic + "\""), std::string::npos) << file << " " << topic;
    }
  }
}

TEST_F(MainSheetTest, WithoutInstalledHelpHelpAndF1SaySo) {
  // With a browser registered, the missing help pages are what keeps Help and F1 from launching
  // anything.
  RegisterBrowser();
  testing::RecordingProcessLauncher launcher;
  CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
  RunSheet(sheet, [&] {
    QTest::mouseClick(FindControl<QPushButton>(sheet, widgets::ID_HELP), Qt::LeftButton);
    QTest::keyClick(&sheet, Qt::Key_F1);
  });
  EXPECT_TRUE(launcher.launches().empty());
  // One box for the Help button and one for F1; the text checked below is the one F1 gave.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, "No help is installed.");
}

TEST_F(MainSheetTest, InfoTakesApplysPlaceAndTheOthersMoveLeftByOneButton) {
  CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
  RunSheet(sheet, [&] {
    auto* info = FindControl<QPushButton>(sheet, CMainSheet::IDC_INFO);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "&Info");
    const auto geometry = [&](int id) { return FindControl<QPushButton>(sheet, id)->geometry(); };
    const int ids[] = {IDOK, IDCANCEL, widgets::ID_APPLY_NOW};
    std::vector<QRect> with;
    for (const int id : ids) with.push_back(geometry(id));
    info->hide();
    // Hiding a button only marks the layout as outdated. Activating it moves the buttons at once,
    // so the geometry read next is the new one.
    sheet.layout()->activate();
    const QRect applyWithoutInfo = geometry(widgets::ID_APPLY_NOW);
    std::vector<int> shifts;
    for (std::size_t i = 0; i < with.size(); ++i) {
      // Position without Info minus position with it: a positive shift means that Info pushes the
      // button to the left by that much.
      shifts.push_back(geometry(ids[i]).left() - with[i].left());
      EXPECT_EQ(geometry(ids[i]).size(), with[i].size());
    }
    info->show();
    sheet.layout()->activate();
    EXPECT_EQ(info->geometry(), applyWithoutInfo);
    EXPECT_GT(shifts[0], 0);
    // All three buttons must move by the same distance, or the gaps between them would change.
    EXPECT_EQ(shifts, std::vector<int>(3, shifts[0]));
    EXPECT_EQ(info->font(), FindControl<QPushButton>(sheet, widgets::ID_APPLY_NOW)->font());
  });
}

TEST_F(MainSheetTest, APreselectedLineShowsLineDevicesAndVersion) {
  CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
  sheet.PreselectLine(0);
  sheet.AddPages();
  // The second call must add nothing: the sheet still has two pages, not four.
  sheet.AddPages();
  ASSERT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.GetPage(0), &sheet.LineDevicesPage());
  EXPECT_EQ(sheet.GetPage(1), static_cast<widgets::PropertyPage*>(&sheet.VersionPage()));
}

// Screenshots of the sheet on each page and of the progress window, in both languages.
class MainSheetScreenshotTest : public ::testing::TestWithParam<widgets::Language>,
                                protected testing::SheetFixture {
 protected:
  testing::FixedLanguage language{GetParam()};
};

TEST_P(MainSheetScreenshotTest, EveryPageAndTheProgressWindow) {
  // Both values are set before the sheet is built, and the test expects six pages with them.
  Store().m_iSystem = 3;
  Store().m_byIsMorvaVostrim = 2;
  CMainSheet sheet(IDS_SHEET_CAPTION, nullptr);
  RunSheet(sheet, [&] {
    // The loop selects pages 0 to 5 and labels each from names, so it must not start with another
    // number of pages.
    ASSERT_EQ(sheet.GetPageCount(), 6);
    const char* names[] = {"general", "advanced", "acd", "nodes", "line-devices", "version"};
    for (int page = 0; page < 6; ++page) {
      EXPECT_TRUE(sheet.SetActivePage(page)) << names[page];
      testing::SaveScreenshot(sheet, names[page]);
    }
  });
  CProgressDialog progress;
  // The progress window is created without a modal loop, so no answer has to be queued for it.
  progress.Create();
  progress.SetText(LoadUiString(IDS_INITIALISING));
  progress.SetPos(60);
  testing::SaveScreenshot(progress, "progress");
}

// Runs the test once for each language; the fixture takes the language from GetParam().
INSTANTIATE_TEST_SUITE_P(Languages, MainSheetScreenshotTest, testing::BothLanguages(),
                         testing::LanguageCaseName);

}  // namespace
}  // namespace korvane::provider_ui
