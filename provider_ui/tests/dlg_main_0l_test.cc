// The registry-mode dialog: what it shows from the provider key, the presets of the systems,
// the checks before a save, what a save writes, the file buttons and the help.
#include "korvane/provider_ui/dlg_main_0l.h"

#include <QCheckBox>
#include <filesystem>
#include <fstream>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_ui/config_file.h"
#include "korvane/widgets/data_combo_box.h"
#include "korvane/widgets/help_browser.h"
#include "korvane/widgets/ip_address_edit.h"
#include "ui_test_support.h"

namespace korvane::provider_ui {
namespace {

using testing::BoxTexts;
using testing::Click;
using testing::ProviderDword;
using testing::ProviderText;
using testing::Retype;
using testing::ScriptedModalRunner;
using testing::SetProviderDword;
using testing::SetProviderText;
using testing::TextOf;
using testing::UiText;
using widgets::Dialog;
using widgets::IDOK;
using D = CDlgMain0L;

// The raw file behind the machine hive. Comparing it before and after a step shows that nothing at
// all was written, not just that a few chosen values stayed the same. A file that cannot be opened
// reads as empty.
std::string RegistryBytes() {
  std::ifstream in(platform::RegistryFileOf(platform::HKEY_LOCAL_MACHINE), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

widgets::CDataComboBox& Combo(QWidget& dialog, int id) {
  return *testing::FindControl<widgets::CDataComboBox>(dialog, id);
}

// The user picks the item with that text.
void Choose(QWidget& dialog, int id, const QString& text) {
  auto& combo = Combo(dialog, id);
  const int index = combo.findText(text);
  // A failed ASSERT leaves only this helper; the calling test goes on with the combo box
  // unchanged.
  ASSERT_NE(index, -1) << text.toStdString();
  combo.setCurrentIndex(index);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is sent by hand after the index is in place.
  emit combo.activated(index);
}

// Each test hands Run a step that acts on the dialog while it is shown. The step's return value
// becomes the result of the modal run, so a step that leaves the dialog open can return IDCANCEL
// itself.
class DlgMain0LTest : public testing::ProviderUiTest {
 protected:
  // Runs the dialog for station 1 with the step; its result.
  int Run(std::function<int(CDlgMain0L&)> step, int station = 1) {
    CDlgMain0L dialog;
    dialog.SetStationIndex(station);
    // The step is captured by reference, which holds because DoModal returns before Run does. The
    // cast relies on this dialog being the one that the runner shows.
    runner.Then([&step](Dialog& shown) { return step(static_cast<CDlgMain0L&>(shown)); });
    return dialog.DoModal();
  }
  static int Ended(CDlgMain0L& dialog) { return testing::ResultOr(dialog, -1); }
};

TEST_F(DlgMain0LTest, PortDefaultsByTheSystemWhenTheKeyHasNone) {
  const struct {
    std::optional<std::uint32_t> storedPort;
    std::uint32_t systemUi;
    // A stored port of 0 counts as no port. Then system 3 gives 8001, while 2 and 5 give 7001. Any
    // other stored value wins, as 7100 does over the 8001 of system 3.
    const char* shown;
  } cases[] = {{std::nullopt, 3, "8001"},
               {std::nullopt, 2, "7001"},
               {0u, 3, "8001"},
               {0u, 5, "7001"},
               {7100u, 3, "7100"}};
  for (const auto& c : cases) {
    testing::ProviderKey().DeleteValue("IPport00");
    if (c.storedPort) SetProviderDword("IPport00", *c.storedPort);
    SetProviderDword("SystemUI", c.systemUi);
    // The settings are a single shared instance that would keep the values of the previous case,
    // so it is dropped once the key is ready.
    CSettings::ResetInstanceForTest();
    Run([&](CDlgMain0L& d) {
      EXPECT_EQ(TextOf(d, D::IDC_IP_PORT), c.shown) << "SystemUI " << c.systemUi;
      return Ended(d);
    });
  }
}

TEST_F(DlgMain0LTest, AnUnknownSystemShowsQvrOverTcpIp) {
  SetProviderDword("SystemUI", 8);
  // The stored link is 1, yet the dialog must show 9 and lock the choice. Apply stays disabled, so
  // replacing unknown values for display does not count as a change by the user.
  SetProviderDword("Port", 1);
  Run([](CDlgMain0L& d) {
    EXPECT_EQ(Combo(d, D::IDC_SYSTEM).currentText(), "QVR");
    EXPECT_EQ(Combo(d, D::IDC_LINK).GetSelectedData(), 9u);
    EXPECT_FALSE(Combo(d, D::IDC_LINK).isEnabled());
    EXPECT_FALSE(testing::FindControl<QPushButton>(d, D::IDC_APPLY)->isEnabled());
    EXPECT_TRUE(d.GetDlgItem(D::IDC_USBS)->isHidden());
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    return Ended(d);
  });
}

TEST_F(DlgMain0LTest, ChoosingASystemPresetsTrunkCodesAndPort) {
  // The order of the rows matters, since all of them run in one dialog. QVR sets only the port, so
  // its row expects the 801 to 816 left by the row before it; moved behind another system, it
  // would have to expect that system's range.
  const struct {
    const char* system;
    const char* low;
    const char* high;
    const char* port;
  } cases[] = {{"Palvex Pimsel", "801", "816", "7001"},
               {"QVR", "801", "816", "8001"},  // the range stays
               {"Palvex Vostrim", "7801", "7920", "7001"},
               {"Palvex Wexly", "7801", "7840", "7001"},
               {"Fenmora", "##700", "##949", "8800"}};
  Run([&](CDlgMain0L& d) {
    for (const auto& c : cases) {
      Choose(d, D::IDC_SYSTEM, c.system);
      EXPECT_EQ(TextOf(d, D::IDC_TRUNK_LOW), c.low) << c.system;
      EXPECT_EQ(TextOf(d, D::IDC_TRUNK_HIGH), c.high) << c.system;
      EXPECT_EQ(TextOf(d, D::IDC_IP_PORT), c.port) << c.system;
    }
    EXPECT_TRUE(testing::FindControl<QPushButton>(d, D::IDC_APPLY)->isEnabled());
    // The presets alone mark the settings as modified; no field has been typed in.
    EXPECT_EQ(CSettings::GetInstance()->m_bModified, 1);
    return Ended(d);
  });
}

TEST_F(DlgMain0LTest, OkAfterChangesAsksAndWritesTheKey) {
  EXPECT_EQ(Run([](CDlgMain0L& d) {
              Choose(d, D::IDC_SYSTEM, "Palvex Vostrim");
              // Both * and # are accepted in a call number and are stored as typed.
              Retype(d, D::IDC_CALLNUMBER, "*201#");
              Retype(d, D::IDC_NAME, "Reception");
              Click(d, IDOK);
              return Ended(d);
            }),
            IDOK);
  // No answer is scripted, and the save goes ahead, so the question counts as accepted.
  EXPECT_EQ(BoxTexts(boxes), std::vector<QString>{UiText(IDS_SAVE_QUESTION)});
  // The choice of one system sets three values in the key: its own number, the system and the
  // link. The station's values carry its index as five digits, 00001 for station 1.
  EXPECT_EQ(ProviderDword("SystemUI"), 4u);
  EXPECT_EQ(ProviderDword("System"), 2u);
  EXPECT_EQ(ProviderDword("Port"), 9u);
  EXPECT_EQ(ProviderText("StationID00001"), "*201#");
  EXPECT_EQ(ProviderText("StationName00001"), "Reception");
  // A successful save clears the mark, so a later OK has nothing to ask.
  EXPECT_EQ(CSettings::GetInstance()->m_bModified, 0);
}

TEST_F(DlgMain0LTest, OkWithoutChangesOrAnsweredNoWritesNothing) {
  const std::string before = RegistryBytes();
  EXPECT_EQ(Run([](CDlgMain0L& d) {
              Click(d, IDOK);
              return Ended(d);
            }),
            IDOK);
  EXPECT_TRUE(boxes.boxes().empty()) << "nothing to ask";
  // Scripted only after the first run, which shows no box. The recorder spans both runs, so the
  // single box counted below is the question of the second. Answering No still ends the dialog
  // with IDOK.
  boxes.Answer(widgets::IDNO);
  EXPECT_EQ(Run([](CDlgMain0L& d) {
              Retype(d, D::IDC_NAME, "Other");
              Click(d, IDOK);
              return Ended(d);
            }),
            IDOK);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(RegistryBytes(), before);
}

TEST_F(DlgMain0LTest, ABadCallNumberIsNeverWrittenAndTheNextOkAsksAgain) {
  Run([this](CDlgMain0L& d) {
    Retype(d, D::IDC_CALLNUMBER, "12a");
    Retype(d, D::IDC_NAME, "Reception");
    Click(d, IDOK);
    EXPECT_FALSE(d.IsEnding()) << "a failed check keeps the dialog open";
    // The question comes first and the check after it, so the user has agreed to save before
    // hearing of the bad character.
    EXPECT_EQ(BoxTexts(boxes),
              (std::vector<QString>{UiText(IDS_SAVE_QUESTION), UiText(IDS_CALLNUMBER_CHARS)}));
    EXPECT_EQ(ProviderText("StationID00001"), "<missing>");
    EXPECT_TRUE(testing::FindControl<QPushButton>(d, D::IDC_APPLY)->isEnabled());
    Click(d, IDOK);
    // The boxes add up over the whole run: two from the first OK, so index 2 is the first box of
    // the second OK. The failed save must have left the settings marked as modified.
    EXPECT_EQ(BoxTexts(boxes)[2], UiText(IDS_SAVE_QUESTION)) << "still unsaved: asked again";
    Retype(d, D::IDC_CALLNUMBER, "12");
    Click(d, IDOK);
    return Ended(d);
  });
  EXPECT_EQ(ProviderText("StationID00001"), "12");
}

TEST_F(DlgMain0LTest, EmptyCallNumberAndNameAreBothTold) {
  Run([this](CDlgMain0L& d) {
    Retype(d, D::IDC_CALLNUMBER, "");
    Retype(d, D::IDC_NAME, "");
    // Emptying a field that is already empty may change nothing. Typing a character and removing
    // it makes a real edit, so that OK has something to save.
    QTest::keyClicks(d.GetDlgItem(D::IDC_NAME), "x");
    Retype(d, D::IDC_NAME, "");
    Click(d, IDOK);
    // One question and then both messages: the check of the name runs even though the call number
    // has already failed.
    EXPECT_EQ(BoxTexts(boxes),
              (std::vector<QString>{UiText(IDS_SAVE_QUESTION), UiText(IDS_CALLNUMBER_EMPTY),
                                    UiText(IDS_NAME_EMPTY)}));
    // The failed checks keep the dialog open, so it has no result of its own to return.
    return widgets::IDCANCEL;
  });
}

TEST_F(DlgMain0LTest, AChangedAddressIsAnnouncedOnce) {
  SetProviderDword("IPaddress00", 0x0A000001);
  Run([this](CDlgMain0L& d) {
    // The checks before a save refuse an empty call number or name, so both are filled in for
    // Apply to get through.
    Retype(d, D::IDC_CALLNUMBER, "201");
    Retype(d, D::IDC_NAME, "Reception");
    auto* address = testing::FindControl<widgets::IpAddressEdit>(d, D::IDC_IP_ADDRESS);
    address->Field(3).selectAll();
    QTest::keyClicks(&address->Field(3), "9");
    Click(d, D::IDC_APPLY);
    Retype(d, D::IDC_NAME, "Front desk");
    Click(d, D::IDC_APPLY);
    const auto texts = BoxTexts(boxes);
    // Two saves are made, each with its question, but only the first changes the address. The
    // second must compare with the address just saved, not with the one from the start.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), UiText(IDS_RESTART_NEEDED)), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), UiText(IDS_SAVE_QUESTION)), 2);
    return Ended(d);
  });
  EXPECT_EQ(ProviderDword("IPaddress00"), 0x0A000009u);
  EXPECT_EQ(ProviderText("StationName00001"), "Front desk");
}

TEST_F(DlgMain0LTest, AnImportShowsTheFileAndOkThenWritesNothing) {
  const std::filesystem::path file = platform::RootDirectory() / "import.txt";
  {
    // The changed values go into the file only. Once the instance is reset, the dialog can get
    // 7777 and 900 from nowhere but the import. The block also ends the life of the reference
    // before the reset.
    CSettings& settings = *CSettings::GetInstance();
    settings.Store().m_iIPport00 = 7777;
    settings.Store().m_strTrunkLow = "900";
    ASSERT_EQ(settings.exportConfig(file.string()), 1);
  }
  CSettings::ResetInstanceForTest();
  // Taken before the import, so the comparison at the end covers both the import and the OK after
  // it.
  const std::string before = RegistryBytes();
  testing::RecordingFileDialogs files;
  files.Answer(QString::fromStdString(file.string()));
  boxes.Answer(widgets::IDYES);
  Run([](CDlgMain0L& d) {
    Click(d, D::IDC_IMPORT);
    EXPECT_EQ(TextOf(d, D::IDC_IP_PORT), "7777");
    EXPECT_EQ(TextOf(d, D::IDC_TRUNK_LOW), "900");
    Click(d, IDOK);
    return Ended(d);
  });
  // There is no third box, so OK did not ask to save: imported values do not count as unsaved
  // changes.
  ASSERT_EQ(boxes.boxes().size(), 2u) << "the confirmation and the result";
  EXPECT_EQ(RegistryBytes(), before);
}

TEST_F(DlgMain0LTest, ExportWithAnEmptyNameWritesNoFile) {
  testing::RecordingFileDialogs files;
  Run([this](CDlgMain0L& d) {
    Retype(d, D::IDC_CALLNUMBER, "201");
    Retype(d, D::IDC_NAME, "");
    Click(d, D::IDC_EXPORT);
    // Export checks the fields first and without the save question. A failed check stops it before
    // a file dialog opens.
    EXPECT_EQ(BoxTexts(boxes), std::vector<QString>{UiText(IDS_NAME_EMPTY)});
    return widgets::IDCANCEL;
  });
  EXPECT_TRUE(files.dialogs().empty());
}

TEST_F(DlgMain0LTest, HelpOpensThePageOfTheSetupLanguage) {
  platform::RegKey browserKey;
  ASSERT_EQ(
      platform::RegKey::Create(
          platform::HKEY_LOCAL_MACHINE,
          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", &browserKey),
      platform::ERROR_SUCCESS);
  // The empty name addresses the key's default value, where App Paths keeps the program's full
  // path.
  browserKey.SetString("", "/usr/bin/browser");
  ASSERT_TRUE(widgets::InstallHelpPages(KORVANE_HELP_TREE));
  const std::string windows = platform::WindowsDirectory().string();
  const struct {
    const char* setupLanguage;
    // D selects the German pages and E the English ones; without the value, English is used.
    const char* folder;
  } cases[] = {{"D", "DE"}, {"E", "EN"}, {nullptr, "EN"}};
  for (const auto& c : cases) {
    if (c.setupLanguage != nullptr) {
      SetProviderText("SetupUserLng", c.setupLanguage);
    } else {
      testing::ProviderKey().DeleteValue("SetupUserLng");
    }
    // A new recorder for each case, so the launch at index 0 belongs to this language.
    testing::RecordingProcessLauncher launcher;
    Run([](CDlgMain0L& d) {
      Click(d, D::IDC_HELP);
      return Ended(d);
    });
    ASSERT_EQ(launcher.launches().size(), 1u);
    EXPECT_EQ(launcher.launches()[0],
              (std::vector<std::string>{
                  "/usr/bin/browser",
                  "file://" + windows + "/Help/Palvex TAPI/" + c.folder +
                      "/Kedmar/index.htm?single=true&context=tapikedmar&topic=IDD_DLGMAIN_OL"}));
  }
}

TEST_F(DlgMain0LTest, WithoutItsKeyTheDialogEndsBeforeShowing) {
  // Creates the settings while the key still exists, so the failure arises when the dialog reads
  // the key. DoModal then returns 0, and the runner is never asked to show it.
  CSettings::GetInstance();
  platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, testing::kProviderKeyPath);
  EXPECT_EQ(CDlgMain0L().DoModal(), 0);
  EXPECT_EQ(runner.runs(), 0);
  EXPECT_EQ(BoxTexts(boxes), std::vector<QString>{UiText(IDS_REGISTRY_READ_FAILED)});
}

class DlgMain0LLooks : public DlgMain0LTest,
                       public ::testing::WithParamInterface<widgets::Language> {};

TEST_P(DlgMain0LLooks, InBothLanguages) {
  // Set before Run builds the dialog and kept until the test ends, so the texts are loaded in the
  // language under test.
  testing::FixedLanguage language(GetParam());
  SetProviderText("ITILVersion", "2.0.7");
  SetProviderText("Asnel3.LIB", "3.1.4");
  testing::SetRegistryStation(1, "201", "Reception");
  Run([](CDlgMain0L& d) {
    EXPECT_EQ(static_cast<QLabel*>(d.GetDlgItem(D::IDC_VERSION))->text(), "2.0.7");
    EXPECT_EQ(static_cast<QLabel*>(d.GetDlgItem(D::IDC_LIB3_VERSION))->text(), "3.1.4");
    EXPECT_EQ(TextOf(d, D::IDC_CALLNUMBER), "201");
    EXPECT_FALSE(testing::SaveScreenshot(d, "registry-dialog").empty());
    return Ended(d);
  });
}

INSTANTIATE_TEST_SUITE_P(DlgMain0L, DlgMain0LLooks,
                         ::testing::Values(widgets::Language::English, widgets::Language::German),
                         testing::CaseNames([](widgets::Language l) {
                           // The names become part of the test names, which may hold only letters,
                           // digits and underscores.
                           return l == widgets::Language::German ? "German" : "English";
                         }));

}  // namespace
}  // namespace korvane::provider_ui
