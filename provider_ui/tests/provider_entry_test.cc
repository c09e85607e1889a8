// The provider-wide entry points: install (duplicate check, presets, time-outs, saves,
// which dialog), configure, remove, the generic dialog, and the owner handle.
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>

#include "entry_fixture.h"
#include "korvane/platform/locations.h"
#include "korvane/provider_ui/entry_points.h"

namespace korvane::provider_ui {
namespace {

using testing::Notifications;
using testing::ProviderDword;
using testing::SetProviderDword;
using testing::SetProviderText;

// Calls the provider-wide entry points directly and judges them by what they leave behind:
// registry values, dialogs opened, calls to the client library, and the notifications sent to the
// callback, whose size on an install must be this constant. Tests write the registry key first and
// then call the entry point. Where one test runs several cases it also resets the settings
// instance, so that each case starts from the values just written.
constexpr tapi::DWORD kSnapshotSize = 279772;

// Every file below the root with its contents.
std::map<std::string, std::string> FilesUnderRoot() {
  std::map<std::string, std::string> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(platform::RootDirectory())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

class ProviderEntryTest : public testing::EntryPointTest {
 protected:
  // The 7 is the provider ID, which must come back as the object ID of each notification.
  tapi::LONG Install(tapi::HWND owner = nullptr) {
    return TUISPI_providerInstall(&testing::RecordingCallback, owner, 7);
  }
};

TEST_F(ProviderEntryTest, AListedProviderIsRefusedYetClampedAndSavedTwice) {
  // Time-outs below 20000 are raised to it: 15000 becomes 20000 and 25000 stays. The dispatch
  // thread's creation time-out, which this test does not set, also ends at 20000.
  SetProviderDword("CreateTimerThreadTimeOut", 15000);
  SetProviderDword("ReleaseDispatchThreadTimeOut", 25000);
  // The second entry counts as this provider in spite of its folder and its capitals.
  tapi32->providerFiles = {"/usr/lib/other.tsp", "/opt/korvane/lib/XELT_3RD.TSP"};
  EXPECT_EQ(Install(), tapi::LINEERR_NOMULTIPLEINSTANCE);
  EXPECT_TRUE(dialogs.opened.empty());
  EXPECT_EQ(ProviderDword("CreateTimerThreadTimeOut"), 20000u);
  EXPECT_EQ(ProviderDword("ReleaseDispatchThreadTimeOut"), 25000u) << "above its minimum";
  EXPECT_EQ(ProviderDword("CreateDispatchThreadTimeOut"), 20000u);
  ASSERT_EQ(Notifications().size(), 2u) << "two saves, each notifying";
  for (const auto& n : Notifications()) {
    EXPECT_EQ(n.objectId, 7u);
    EXPECT_EQ(n.objectType, tapi::TUISPIDLL_OBJECT_PROVIDERID);
    EXPECT_EQ(n.size, kSnapshotSize);
  }
  // The first call offers just the fixed part of the list, six DWORDs or 24 bytes. The second must
  // be the same call with another buffer, so only the start of its text is compared.
  EXPECT_EQ(tapi32->calls[0], "lineGetProviderList 24");
  EXPECT_EQ(tapi32->calls[1].rfind("lineGetProviderList ", 0), 0u) << "again at its size";
}

TEST_F(ProviderEntryTest, TheDialogOfAnInstallFollowsModeLevelAndMasterQvr) {
  // A master QVR suppresses the sheet in database mode but not the registry dialog.
  const struct {
    const char* name;
    bool registryMode;
    std::uint32_t uiLevel;
    const char* masterQvr;
    std::vector<std::string> opened;
  } cases[] = {
      {"SilentAtLevelTwo", true, 2, "", {}},
      {"RegistryDialogDespiteMasterQvr", true, 0, "node-1", {"registry 1"}},
      {"NoSheetWithMasterQvr", false, 1, "node-1", {}},
      {"SheetWithoutMasterQvr", false, 0, "", {"sheet 0"}},
  };
  for (const auto& c : cases) {
    SetProviderText("PalvexQuarn", c.registryMode ? "No" : "Yes");
    SetProviderDword("UILevel", c.uiLevel);
    SetProviderText("MasterQvr", c.masterQvr);
    CSettings::ResetInstanceForTest();
    dialogs.opened.clear();
    EXPECT_EQ(Install(), 0) << c.name;
    EXPECT_EQ(dialogs.opened, c.opened) << c.name;
  }
}

TEST_F(ProviderEntryTest, ModusPresetsADatabaseInstall) {
  // The match is exact: "alone" in small letters gets the same 3 and 2 as an empty text.
  const struct {
    const char* modus;
    std::int32_t system;
    std::int32_t subType;
  } cases[] = {{"Alone", 2, 4}, {"Tessival", 3, 0}, {"Vostrim", 3, 2}, {"", 3, 2}, {"alone", 3, 2}};
  SetProviderText("PalvexQuarn", "Yes");
  SetProviderDword("UILevel", 2);
  for (const auto& c : cases) {
    SetProviderText("Modus", c.modus);
    CSettings::ResetInstanceForTest();
    ASSERT_EQ(Install(), 0) << c.modus;
    const provider::CXeltReg& store = CSettings::GetInstance()->Store();
    EXPECT_EQ(store.m_iSystem, c.system) << c.modus;
    EXPECT_EQ(store.m_byIsMorvaVostrim, c.subType) << c.modus;
    EXPECT_EQ(store.m_iPort, 9) << c.modus;
  }
}

TEST_F(ProviderEntryTest, WithoutTheClientLibraryTheInstallFails) {
  testing::NameTapi32("relative/libtapi32.so");
  EXPECT_EQ(Install(), tapi::LINEERR_OPERATIONFAILED);
  EXPECT_TRUE(dialogs.opened.empty());
  EXPECT_EQ(Notifications().size(), 2u) << "still clamped and saved";
  testing::NameTapi32(KORVANE_FAKE_TAPI32);
  tapi32->providerListResult = tapi::LINEERR_NOMEM;
  EXPECT_EQ(Install(), tapi::LINEERR_NOMEM);
}

TEST_F(ProviderEntryTest, RemoveTouchesNothing) {
  // An install would raise this value, so a remove that clamped would have something to change.
  SetProviderDword("CreateTimerThreadTimeOut", 15000);
  // Created before the files are read, so that anything this writes is already in the first
  // picture.
  CSettings::GetInstance();
  const auto before = FilesUnderRoot();
  EXPECT_EQ(TUISPI_providerRemove(&testing::RecordingCallback, nullptr, 7), 0);
  EXPECT_EQ(FilesUnderRoot(), before);
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(ProviderEntryTest, ConfigSavesTheSheetOnlyAfterItsOk) {
  SetProviderText("PalvexQuarn", "Yes");
  dialogs.sheetResult = widgets::IDCANCEL;
  EXPECT_EQ(TUISPI_providerConfig(&testing::RecordingCallback, nullptr, 7), 0);
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"sheet 0"});
  dialogs.sheetResult = widgets::IDOK;
  EXPECT_EQ(TUISPI_providerConfig(&testing::RecordingCallback, nullptr, 7), 0);
  // The list runs on over both calls: the cancelled sheet added one entry, the confirmed one added
  // two.
  EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"sheet 0", "sheet 0", "sheet save"}));
}

TEST_F(ProviderEntryTest, OnlyTheProcesssOwnWindowIsAnOwner) {
  QWidget window;
  window.show();
  SetProviderDword("UILevel", 0);
  EXPECT_EQ(
      TUISPI_providerConfig(&testing::RecordingCallback, reinterpret_cast<tapi::HWND>(&window), 7),
      0);
  // The address of an int is not a window of the process. The call must still succeed and open its
  // dialog, with no owner.
  int notAWindow = 0;
  EXPECT_EQ(TUISPI_providerConfig(&testing::RecordingCallback,
                                  reinterpret_cast<tapi::HWND>(&notAWindow), 7),
            0);
  EXPECT_EQ(dialogs.owners, (std::vector<QWidget*>{&window, nullptr}));
}

TEST_F(ProviderEntryTest, TheGenericDialogRecordsItsInstanceForTheNextSave) {
  auto* instance = reinterpret_cast<tapi::HTAPIDIALOGINSTANCE>(0x4711);
  EXPECT_EQ(
      TUISPI_providerGenericDialog(&testing::RecordingCallback, instance, nullptr, 0, nullptr), 0);
  EXPECT_TRUE(Notifications().empty()) << "it shows and saves nothing";
  EXPECT_EQ(TUISPI_providerGenericDialogData(instance, nullptr, 0), 0);
  // Saving the store directly shows what the generic dialog left behind: the notification reaches
  // the callback given there and carries the instance as its object ID.
  CSettings::GetInstance()->Store().Save(1);
  ASSERT_EQ(Notifications().size(), 1u);
  EXPECT_EQ(Notifications()[0].objectId, 0x4711u);
  EXPECT_EQ(Notifications()[0].objectType, tapi::TUISPIDLL_OBJECT_PROVIDERID);
}

}  // namespace
}  // namespace korvane::provider_ui
