// The general UI functions: registry mode, texts and addresses, file versions, and the
// file prompts and result boxes with their texts in both languages.
#include "korvane/provider_ui/gen_funcs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "korvane/platform/registry.h"
#include "korvane/testing/temp_root.h"
#include "korvane/testing/unprivileged_child.h"
#include "korvane/ui_testing/ui_answerers.h"

namespace korvane::provider_ui {
namespace {

using platform::HKEY_LOCAL_MACHINE;
using platform::RegKey;
using widgets::IDNO;
using widgets::IDOK;
using widgets::IDYES;
using widgets::Language;

using namespace std::string_view_literals;

constexpr const char* kProviderKey = "Software\\Korvane\\Xelt_3rd";

// Takes the raw type and bytes so that a test can store values of the wrong type or with zeros
// inside. A failed ASSERT leaves only this helper, not the calling test.
void SetPalvexQuarn(const platform::RegValue& value) {
  RegKey key;
  ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, kProviderKey, &key), platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetValue("PalvexQuarn", value.type, value.data), platform::ERROR_SUCCESS);
}

// Keeps zeros inside the view and adds one at the end, as a registry string is stored: "No"
// becomes 3 bytes.
platform::RegValue Text(std::string_view text, platform::RegType type = platform::REG_SZ) {
  platform::RegValue value{type, {text.begin(), text.end()}};
  value.data.push_back(0);
  return value;
}

// Registry mode needs a REG_SZ that reads exactly "No", case and trailing blank included. The two
// values with a zero inside differ in length alone: 26 characters plus the added zero make 27
// bytes, too many for the buffer, while "No\0pad" makes 7. They need the sv suffix, since a plain
// literal would be cut at its first zero and become "No".
TEST(GenFuncsTest, RegistryModeOnlyForNoExactly) {
  // Must come before the first SetPalvexQuarn, which creates the key.
  EXPECT_FALSE(CGenFuncs::IsRegistryMode()) << "no key";
  const struct {
    platform::RegValue value;
    bool registryMode;
  } cases[] = {
      {Text("No"), true},
      {Text("no"), false},
      {Text("NO"), false},
      {Text("Yes"), false},
      {Text("No "), false},
      {Text("No", platform::REG_EXPAND_SZ), false},
      {Text("No", platform::REG_BINARY), false},
      {Text("No\0and more after the zero"sv), false},  // longer than the 16-byte buffer
      {Text("No\0pad"sv), true},                       // fits: the text ends at its zero
  };
  for (const auto& c : cases) {
    SetPalvexQuarn(c.value);
    EXPECT_EQ(CGenFuncs::IsRegistryMode(), c.registryMode)
        << std::string(c.value.data.begin(), c.value.data.end());
  }
}

// Reading the mode must not depend on write access to the registry. The value is stored first,
// while the store is still writable; the lambda then runs as another user and reports through its
// return value, which the parent checks.
TEST(GenFuncsTest, RegistryModeHoldsOnAStoreTheUserCannotWrite) {
  SetPalvexQuarn(Text("No"));
  const int status = testing::RunAsOwnerOfTheRoot([] {
    ::chmod(platform::RegistryFileOf(HKEY_LOCAL_MACHINE).parent_path().c_str(), 0500);
    // Proves that the chmod took effect. If the key could still be created, the result below would
    // say nothing about a read-only store.
    RegKey key;
    if (RegKey::Create(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Probe", &key) ==
        platform::ERROR_SUCCESS) {
      return 3;
    }
    return CGenFuncs::IsRegistryMode() ? 0 : 1;
  });
  if (status == testing::kCannotReachRoot) GTEST_SKIP() << "nobody cannot reach the test root";
  EXPECT_EQ(status, 0) << "1: not registry mode, 3: the store was writable";
}

// Dial strings may hold digits, * and #, but no blank or plus sign. The empty string passes both
// checks, so a caller that needs at least one character has to test for that itself.
TEST(GenFuncsTest, DialStringsAndDigits) {
  const struct {
    const char* text;
    bool dial, digits;
  } cases[] = {
      {"*123#", true, false}, {"", true, true},      {"12 3", false, false},
      {"0815", true, true},   {"+49", false, false}, {"#", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CGenFuncs::IsDialString(c.text), c.dial) << c.text;
    EXPECT_EQ(CGenFuncs::IsAllDigits(c.text), c.digits) << c.text;
  }
}

TEST(GenFuncsTest, AddressesAsTextAndNumber) {
  EXPECT_EQ(CGenFuncs::IPToString(0xC0A80001), "192.168.0.1");
  EXPECT_EQ(CGenFuncs::StringToIP("192.168.0.1"), 0xC0A80001u);
  EXPECT_EQ(CGenFuncs::StringToIP("10.1"), 0x0A010000u);
  EXPECT_EQ(CGenFuncs::StringToIP("300.0.0.1"), 0x2C000001u);
  EXPECT_EQ(CGenFuncs::StringToIP(" 7.-1.x.5.9"), 0x07FF0005u);
  EXPECT_EQ(CGenFuncs::StringToIP(""), 0u);
}

// The caller asks by the Windows name and the file is found under its Linux one: "Xlt3rdUI.dll" is
// libxlt3rdui.so, in lower case with the lib prefix. A file that is not there gives an empty
// string, not an error.
TEST(GenFuncsTest, FileVersionsReadTheInstalledStampWithCommas) {
  const std::filesystem::path lib = testing::CurrentTestRoot() / "install";
  // copy_file does not create missing directories.
  std::filesystem::create_directories(lib);
  std::filesystem::copy_file(KORVANE_STAMPED_FIXTURE, lib / "libxlt3rdui.so");
  EXPECT_EQ(CGenFuncs::GetFileVersion("Xlt3rdUI.dll"), "3, 2, 9, 679");
  EXPECT_EQ(CGenFuncs::GetFileVersion("Asn1.dll"), "") << "not installed";
}

// Runs each test once per language. The recorders are built anew for every run, so the counts and
// indexes in the tests start at 0.
class GenFuncsBoxTest : public ::testing::TestWithParam<Language> {
 protected:
  GenFuncsBoxTest() : language(GetParam()) {}
  bool German() const { return GetParam() == Language::German; }

  testing::FixedLanguage language;  // German also as the system's language
  testing::RecordingMessageBoxes boxes;
  testing::RecordingFileDialogs files;
};

// The sign of the result picks the box: negative shows an error, positive a success, and 0 shows
// nothing and returns 0. The line number appears only for the import's -2, and the count itself,
// such as the 3 here, is not part of the text.
TEST_P(GenFuncsBoxTest, ImportAndExportResults) {
  const struct {
    bool import;
    int result;
    const char* english;
    const char* german;
    const char* englishCaption;
    const char* germanCaption;
  } cases[] = {
      {true, -2, "Plausibility error.: p line: 7", "Plausibilitätsfehler.: p line: 7", "Error",
       "Fehler"},
      {true, -1, "Can't open file. p", "Datei kann nicht geöffnet werden. p", "Error", "Fehler"},
      {true, 3, "Import Ok File: p", "Import erfolgreich File: p", "Import", "Import"},
      {false, -1, "Can't open file. p", "Datei kann nicht geöffnet werden. p", "Error", "Fehler"},
      {false, 1, "Export Ok File: p", "Export erfolgreich File: p", "Export", "Export"},
  };
  for (const auto& c : cases) {
    const int answer = c.import ? CGenFuncs::ShowImportResult("p", c.result, 7)
                                : CGenFuncs::ShowExportResult("p", c.result);
    EXPECT_EQ(answer, IDOK);
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(boxes.boxes().empty());
    const auto& box = boxes.boxes().back();
    EXPECT_EQ(box.text, QString::fromUtf8(German() ? c.german : c.english));
    EXPECT_EQ(box.caption, German() ? c.germanCaption : c.englishCaption);
    EXPECT_EQ(box.buttons, widgets::MessageBoxButtons::Ok);
    EXPECT_TRUE(box.systemModal);
    EXPECT_EQ(box.owner, nullptr);
  }
  const std::size_t shown = boxes.boxes().size();
  EXPECT_EQ(CGenFuncs::ShowImportResult("p", 0, 7), 0);
  EXPECT_EQ(CGenFuncs::ShowExportResult("p", 0), 0);
  EXPECT_EQ(boxes.boxes().size(), shown) << "result 0 shows nothing";
}

// A prompt succeeds only if a file is chosen and the question is then answered with Yes. Three
// prompts run here on two queued files and two queued answers: Yes lets the export through, No
// stops the first import, and the second import finds no file queued and counts as cancelled. That
// makes three dialogs but only two boxes.
TEST_P(GenFuncsBoxTest, FilePromptsChooseAFileAndAsk) {
  QWidget owner;
  std::string path;
  files.Answer("/data/lines.txt");
  boxes.Answer(IDYES);
  ASSERT_TRUE(CGenFuncs::PromptExportFile(&path, &owner));
  EXPECT_EQ(path, "/data/lines.txt");
  files.Answer("/data/in.txt");
  boxes.Answer(IDNO);
  EXPECT_FALSE(CGenFuncs::PromptImportFile(&path, &owner));
  EXPECT_FALSE(CGenFuncs::PromptImportFile(&path, &owner)) << "cancelled: no question";

  // An ASSERT, since the indexing below needs all three entries; the same holds for the boxes
  // further down.
  ASSERT_EQ(files.dialogs().size(), 3u);
  const auto& save = files.dialogs()[0];
  EXPECT_FALSE(save.open);
  EXPECT_EQ(save.owner, &owner);
  EXPECT_TRUE(save.title.isEmpty()) << "the dialog keeps its own title";
  // Label and pattern pairs split by bars and closed by two, in the form the Windows file dialogs
  // of MFC take.
  EXPECT_EQ(save.filter, "All (*.*)|*.*|Text (*.txt)|*.TXT||");
  // The flags are compared whole, so an added one fails as well. Saving asks before it overwrites,
  // while opening insists that the path and the file exist.
  EXPECT_EQ(save.flags, widgets::OFN_HIDEREADONLY | widgets::OFN_OVERWRITEPROMPT |
                            widgets::OFN_NOREADONLYRETURN | widgets::OFN_EXPLORER);
  EXPECT_EQ(files.dialogs()[1].flags, widgets::OFN_HIDEREADONLY | widgets::OFN_FILEMUSTEXIST |
                                          widgets::OFN_PATHMUSTEXIST | widgets::OFN_EXPLORER);

  ASSERT_EQ(boxes.boxes().size(), 2u);
  const auto& exportBox = boxes.boxes()[0];
  EXPECT_EQ(exportBox.text,
            QString::fromUtf8(German() ? "Sind Sie sicher, dass Sie die Einträge "
                                         "exportieren wollen : Datei  /data/lines.txt ?"
                                       : "Are you sure to export into file:  /data/lines.txt ?"));
  EXPECT_EQ(exportBox.caption, "Export");
  EXPECT_EQ(exportBox.buttons, widgets::MessageBoxButtons::YesNo);
  EXPECT_EQ(exportBox.icon, widgets::MessageBoxIcon::Question);
  // No is the default, so pressing Enter by habit does not start the export.
  EXPECT_EQ(exportBox.DefaultId(), IDNO);
  EXPECT_TRUE(exportBox.systemModal);
  EXPECT_EQ(exportBox.owner, &owner);
  EXPECT_EQ(boxes.boxes()[1].caption, "Import");
  EXPECT_EQ(
      boxes.boxes()[1].text,
      QString::fromUtf8(
          German() ? "Sind Sie sicher, dass Sie die Datei importieren möchten : /data/in.txt ?"
                   : "Are you sure to import the file:  /data/in.txt ?"));
}

// The suffix ends the test names in /en or /de, which a test filter can select.
INSTANTIATE_TEST_SUITE_P(Languages, GenFuncsBoxTest,
                         ::testing::Values(Language::English, Language::German),
                         [](const auto& info) {
                           return info.param == Language::German ? "de" : "en";
                         });

}  // namespace
}  // namespace korvane::provider_ui
