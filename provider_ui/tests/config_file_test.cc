// The configuration file: its lines in both modes, the checks of the import, the older
// layout and the failures of the export.
#include "korvane/provider_ui/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "korvane/platform/locations.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/testing/case_name.h"
#include "korvane/testing/file_size_limit.h"
#include "provider_key.h"

namespace korvane::provider_ui {
namespace {

using Lines = std::vector<std::string>;

// Opened as binary so that CR LF arrives unchanged. A file that is empty or cannot be opened gives
// an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file's lines, split at CR LF.
Lines LinesOf(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  // Each step skips the two characters of the line end, so two line ends in a row give an empty
  // line. Text after the last CR LF is not returned, but fails the check below.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

// The reverse of LinesOf: the last line gets its end too. Another `end` makes a file with plain
// line feeds.
std::string Join(const Lines& lines, std::string_view end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + std::string(end);
  return text;
}

// The store of a test case bound in the mode it asks for; the mode can change afterwards,
// as the file functions ask it anew.
class ConfigFileTest : public ::testing::Test {
 protected:
  // CSettings is a single instance kept between calls. Dropping it before and after makes each
  // test bind a new one.
  void SetUp() override { CSettings::ResetInstanceForTest(); }
  void TearDown() override { CSettings::ResetInstanceForTest(); }

  // Registry store in either mode: the file's layout follows the mode alone.
  provider::CXeltReg& Bind(bool registryMode) {
    // The order matters: the registry mode is selected before the instance is created, so it binds
    // to the registry store. Only then is the mode set that the file functions will see.
    testing::SelectRegistryMode();
    settings_ = CSettings::GetInstance();
    SetMode(registryMode);
    provider::CXeltReg& store = settings_->Store();
    store.m_iSystem = 5;
    store.m_iPort = 9;
    store.m_strUSBSaddr = "891";
    store.m_strCAPIDLL = "CAPI2032.DLL";
    store.m_iCAPIcontroller = 1;
    store.m_iBaudRate = 9600;
    store.m_dwIPaddress00 = 0x7F000001;
    store.m_iIPport00 = 7001;
    // Fifteen characters, of which the file holds the first twelve, while the length is written as
    // 15.
    store.m_strPassWord = "abcdefghijklmno";
    store.m_iPassWordLength = 15;
    // Text with leading digits counts with those digits: 4711 in the checksum.
    store.m_strAMHOSTpassword = "4711secret";
    store.m_iCheckInterval = 10;
    store.m_iCheckTimeOut = 15;
    store.m_iGarbage = 60;
    store.m_iEstablishCSTA = 20;
    store.m_iMaxInvokeTimeOut = 120;
    // Written as an unsigned number, 4294967295.
    store.m_iTransmissionInterval = -1;
    store.m_iSkivlo = 0;
    store.m_strTrunkLow = "7801";
    store.m_strTrunkHigh = "7920";
    store.m_strMOH_RCA_Low = "##700";
    store.m_strMOH_RCA_High = "";
    store.m_iRCAByIndex = 1;
    store.m_iTSPSyncPort = 8503;
    store.m_strCSTAUser = "cstauser";
    store.m_iTrace = 1;
    store.m_strStationID = "201";
    store.m_strStationName = "Reception";
    store.m_byIsMorvaVostrim = 2;
    return store;
  }
  void SetMode(bool registryMode) {
    // "No" stands for registry mode and "Yes" for database mode.
    testing::SetProviderText("PalvexQuarn", registryMode ? "No" : "Yes");
  }

  Lines Export() {
    // Any export other than a successful one, which returns 1, fails the test here.
    EXPECT_EQ(settings_->exportConfig(path_.string()), 1);
    return LinesOf(ReadAll(path_));
  }
  // The temporary stream is closed at the end of the statement, so the text is on file before the
  // next call reads it.
  void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  int Import(int* line) { return settings_->importConfig(path_.string(), line); }

  CSettings* settings_ = nullptr;
  std::filesystem::path path_ = platform::RootDirectory() / "config.txt";
};

// The checksum adds the counted lines as numbers in 32 bits and wraps. The 4294967295 for -1 thus
// takes one away, which gives 2130744612 in database mode. Texts without leading digits, such as
// ##700, add 0. The DLL name, the password, sync port, user, trace and MorvaVostrim are left out.
std::uint32_t CountedSum(bool registryMode) {
  std::uint32_t sum = 5 + 9 + 891 + 1 + 9600 + 2130706433u + 7001 + 15 + 4711 + 10 + 15 + 60 + 20 +
                      120 + 4294967295u + 0 + 7801 + 7920 + 0 + 0 + 1;
  // Registry mode also counts the station's two lines: 201 for the number and 0 for "Reception",
  // in all 2130744813.
  if (registryMode) sum += 201 + 0;
  return sum;
}

TEST_F(ConfigFileTest, DatabaseModeWritesThirtyLines) {
  Bind(false);
  // The position in this list is the index other tests use to change a line. The address
  // 0x7F000001 is written as one decimal number, 2130706433, and the empty text still takes a
  // line.
  const Lines expected = {std::string(kConfigFileHeader),
                          "5",
                          "9",
                          "891",
                          "CAPI2032.DLL",
                          "1",
                          "9600",
                          "2130706433",
                          "7001",
                          "15",
                          "abcdefghijkl",
                          "4711secret",
                          "10",
                          "15",
                          "60",
                          "20",
                          "120",
                          "4294967295",
                          "0",
                          "7801",
                          "7920",
                          "##700",
                          "",
                          "1",
                          "8503",
                          "cstauser",
                          "1",
                          "2",
                          std::to_string(CountedSum(false)),
                          std::string(kConfigFileFooter)};
  EXPECT_EQ(Export(), expected);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the passwords";
}

TEST_F(ConfigFileTest, RegistryModeAddsTheLineAndComesBackWhole) {
  provider::CXeltReg& store = Bind(true);
  const Lines lines = Export();
  // Two lines more than in database mode. The station's values stand at 27 and 28 and move
  // MorvaVostrim to 29, the checksum to 30 and the footer to 31.
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[27], "201");
  EXPECT_EQ(lines[28], "Reception");
  EXPECT_EQ(lines[30], std::to_string(CountedSum(true)));

  // These values differ from the file, so finding the old ones again proves that the import wrote
  // them.
  store.m_iSystem = 2;
  store.m_strStationName = "changed";
  store.m_strCSTAUser = "other";
  store.m_iTrace = 0;
  int line = 0;
  ASSERT_EQ(Import(&line), 1);
  EXPECT_EQ(store.m_iSystem, 5);
  EXPECT_EQ(store.m_strStationName, "Reception");
  EXPECT_EQ(store.m_strCSTAUser, "cstauser");
  EXPECT_EQ(store.m_iTrace, 1);
  // The three characters beyond the twelfth are not in the file and do not come back.
  EXPECT_EQ(store.m_strPassWord, "abcdefghijkl");
  // 4294967295 turns into -1 again in a signed 32-bit field.
  EXPECT_EQ(store.m_iTransmissionInterval, -1);
  EXPECT_EQ(store.m_byIsMorvaVostrim, 0) << "registry mode never takes the file's value";
}

TEST_F(ConfigFileTest, DatabaseModeTakesMorvaVostrimAndReadsLineFeedEnds) {
  provider::CXeltReg& store = Bind(false);
  Lines lines = Export();
  // Index 27 is MorvaVostrim in database mode. The checksum line stays as it was and still fits.
  lines[27] = "4";  // not counted
  WriteFile(Join(lines, "\n"));
  // Cleared so that the 4 can only come from the file.
  store.m_byIsMorvaVostrim = 0;
  int line = 0;
  ASSERT_EQ(Import(&line), 1);
  EXPECT_EQ(store.m_byIsMorvaVostrim, 4);
}

struct BadFile {
  const char* name;
  bool writtenInRegistryMode;
  bool readInRegistryMode;
  // Gets the exported lines and returns the whole text, so that a case can also alter line ends.
  std::function<std::string(Lines)> change;
  int line;
};

class ConfigFileRejects : public ConfigFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ConfigFileRejects, WithTheOffendingLine) {
  const BadFile& c = GetParam();
  provider::CXeltReg& store = Bind(c.writtenInRegistryMode);
  // Export has read the file back before WriteFile replaces it with the changed text.
  WriteFile(c.change(Export()));
  // Switched only after the export, so a file written in one mode is read in the other.
  SetMode(c.readInRegistryMode);
  // A value that is not in the file, to show that no line is stored before all are checked.
  store.m_iSystem = 77;
  int line = 0;
  EXPECT_EQ(Import(&line), -2);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(store.m_iSystem, 77) << "a failed import changes nothing";
}

std::string Unchanged(Lines lines) { return Join(lines); }

const BadFile kBadFiles[] = {
    // The station's values take the MorvaVostrim and checksum lines, the footer becomes
    // MorvaVostrim, and the checksum is missing.
    {"DatabaseFileInRegistryMode", false, true, Unchanged, 31},
    // MorvaVostrim and the checksum read the station's values.
    {"RegistryFileInDatabaseMode", true, false, Unchanged, 29},
    {"EmptyLineAfterTheFooter", false, false, [](Lines l) { return Join(l) + "\r\n"; }, 31},
    {"FooterWithoutLineEnd", false, false,
     [](Lines l) {
       // Takes away the last CR LF only. The footer's text is complete, yet its line is refused.
       std::string text = Join(l);
       return text.substr(0, text.size() - 2);
     },
     30},
    {"CountedNumberChanged", false, false,
     [](Lines l) {
       l[8] = "7002";
       return Join(l);
     },
     29},
    {"CountedTextChanged", false, false,
     [](Lines l) {
       // The trunk number is a text in the store, but it is counted as a number like the others.
       l[19] = "7802";
       return Join(l);
     },
     29},
    {"WrongHeader", false, false,
     [](Lines l) {
       l[0] = "morva CTI TAPI 3P configuration file";
       return Join(l);
     },
     1},
    {"WrongFooter", false, false,
     [](Lines l) {
       // One blank at the end is enough: the footer must match exactly.
       l[29] += " ";
       return Join(l);
     },
     30},
    {"CutAfterTheHeader", false, false, [](Lines l) { return Join({l[0]}); }, 2},
    {"Empty", false, false, [](Lines) { return std::string(); }, 1},
};
INSTANTIATE_TEST_SUITE_P(ConfigFile, ConfigFileRejects, ::testing::ValuesIn(kBadFiles),
                         testing::CaseNames());

TEST_F(ConfigFileTest, UncountedValuesChangeUnnoticed) {
  provider::CXeltReg& store = Bind(false);
  Lines lines = Export();
  // None of the five lines changed here enters the checksum, so the old checksum still fits and
  // the import takes the new values.
  lines[4] = "OTHER.DLL";
  lines[10] = "pw";
  lines[24] = "9000";
  lines[25] = "someone";
  lines[26] = "0";
  WriteFile(Join(lines));
  int line = 0;
  ASSERT_EQ(Import(&line), 1);
  EXPECT_EQ(store.m_strCAPIDLL, "OTHER.DLL");
  EXPECT_EQ(store.m_strPassWord, "pw");
  EXPECT_EQ(store.m_iTSPSyncPort, 9000);
  EXPECT_EQ(store.m_strCSTAUser, "someone");
  EXPECT_EQ(store.m_iTrace, 0);
}

TEST_F(ConfigFileTest, OlderLayoutStartsTheNewValuesAfresh) {
  provider::CXeltReg& store = Bind(true);
  Lines lines = Export();
  // Removes indexes 24 to 26, which leaves 29 of the 32 lines. The checksum needs no change,
  // because these three are not counted.
  lines.erase(lines.begin() + 24, lines.begin() + 27);  // sync port, user, trace
  ASSERT_EQ(lines.size(), 29u);
  WriteFile(Join(lines));
  int line = 0;
  ASSERT_EQ(Import(&line), 1);
  // The store held 8503, "cstauser" and 1 before the import. Values the older layout lacks are
  // reset, not kept.
  EXPECT_EQ(store.m_iTSPSyncPort, 0);
  EXPECT_EQ(store.m_strCSTAUser, "");
  EXPECT_EQ(store.m_iTrace, 0);
  // The station follows directly on the removed lines, so this shows that the rest was read from
  // its shifted place.
  EXPECT_EQ(store.m_strStationID, "201");
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  // lstat reads the entry itself, so for a link it gives the link's mode and not that of its
  // target.
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(ConfigFileTest, FilesThatCannotBeOpenedOrWritten) {
  Bind(false);
  int line = 0;
  // -1 means that the file could not be opened; faulty content gives -2, as in the tests above.
  EXPECT_EQ(Import(&line), -1) << "no file";
  // The export does not create missing folders.
  EXPECT_EQ(settings_->exportConfig((platform::RootDirectory() / "no/dir/x.txt").string()), -1);
  {
    // Writing beyond the limit fails as on a full disk. The limit ends with this block, before the
    // folder is looked through.
    testing::FileSizeLimit fullDisk(1);
    EXPECT_EQ(settings_->exportConfig(path_.string()), -1) << "a full disk is no success";
  }
  EXPECT_FALSE(std::filesystem::exists(path_)) << "nothing half written is left";
  for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path())) {
    // rfind from position 0 returns 0 just for names that begin with "config.txt", so a leftover
    // with something added to that name is found as well.
    EXPECT_NE(entry.path().filename().string().rfind(path_.filename().string(), 0), 0u)
        << "nor its temporary file: " << entry.path();
  }
}

// Only the export's own new file gets the owner-only mode: what the path named before
// keeps its mode, and a path that names no regular file is refused.
TEST_F(ConfigFileTest, ExportNeverChangesTheModeOfWhatItDidNotCreate) {
  Bind(false);
  WriteFile("older\r\n");
  // Set by chmod, because the mode of a newly written file depends on the umask.
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  const std::filesystem::path kept = path_.string() + ".kept";
  // A second name for the same file. If the export wrote into the existing file, its new content
  // and mode would show here; as it puts a new file at the path, this name keeps the old one.
  std::filesystem::create_hard_link(path_, kept);
  EXPECT_EQ(Export().size(), 30u);
  EXPECT_EQ(ModeOf(path_), 0600u);
  EXPECT_EQ(ModeOf(kept), 0644u) << "the file that was there is not the export's";
  EXPECT_EQ(ReadAll(kept), "older\r\n");

  const std::filesystem::path pipe = platform::RootDirectory() / "pipe";
  const std::filesystem::path folder = platform::RootDirectory() / "folder";
  const std::filesystem::path link = platform::RootDirectory() / "link";
  // The mode given to mkfifo is cut by the umask, so chmod sets it for certain.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666 & ~0022), 0);
  ASSERT_EQ(::chmod(pipe.c_str(), 0644), 0);
  std::filesystem::create_directory(folder);
  // The link leads to a regular file, so a refusal can only be due to the link itself.
  std::filesystem::create_symlink(kept, link);
  for (const auto& other : {pipe, folder, link}) {
    // Taken for each entry just before the export, as the pipe, the folder and the link have
    // different modes.
    const mode_t before = ModeOf(other);
    EXPECT_EQ(settings_->exportConfig(other.string()), -1) << other;
    EXPECT_EQ(ModeOf(other), before) << other;
  }
  EXPECT_EQ(ModeOf(kept), 0644u) << "a link is not followed";
}

TEST(ConfigFileNumberTest, ReadsAsThirtyTwoBitStrtoul) {
  // Blanks at the start are skipped and reading stops at the first character that is no digit,
  // with 0 if there was none. A minus sign wraps, so -1 gives 4294967295. Numbers beyond 32 bits
  // stop at 4294967295, also where unsigned long has 64 bits and strtoul itself would return
  // 4294967296. Leading zeros do not make a number octal: 0012 is 12.
  const struct {
    const char* text;
    std::uint32_t value;
  } cases[] = {{"7801", 7801},
               {"", 0},
               {"##700", 0},
               {" \t12x", 12},
               {"+5", 5},
               {"-1", 4294967295u},
               {"4294967295", 4294967295u},
               {"4294967296", 4294967295u},
               {"-99999999999", 4294967295u},
               {"0012\r\n", 12}};
  for (const auto& c : cases) EXPECT_EQ(ConfigFileNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace korvane::provider_ui
