// The line list file through real files in the test's root: what each kind of line adds
// to the store, the errors with their line numbers, and the export of a page's rows.
#include "korvane/provider_ui/line_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "korvane/platform/locations.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/testing/file_size_limit.h"

namespace korvane::provider_ui {
namespace {

// Checks the import and export of line lists with files written to the test's root. ImportLineList
// returns the number of lines it took, -1 for a file it cannot open, or -2 for a faulty line,
// whose number it hands back through its last argument. ExportLineList takes its texts from a
// LineRows object and returns the number of rows it went through, the neutral line included, or -1
// on failure. Files are written and read in binary, so the line ends compared are the ones in the
// file.
std::string PathInRoot(const char* name) { return (platform::RootDirectory() / name).string(); }

// Each call overwrites the same lines.txt, so a test can have just one such input at a time. The
// temporary stream is closed before the path is returned.
std::string WriteFile(const std::string& content) {
  const std::string path = PathInRoot("lines.txt");
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A store holding the neutral line, as a loaded store does.
class LineListTest : public ::testing::Test {
 protected:
  // The entry takes index 0. Stations() depends on that: it starts at 1 and runs up to and
  // including m_nNumStations, which leaves the neutral line out.
  LineListTest() {
    auto neutral = std::make_unique<provider::CStation>();
    neutral->m_cntLink = 0;
    store.AddStationEntry(std::move(neutral));
  }
  // The stations after the neutral line, as "number|name|flags".
  std::vector<std::string> Stations() const {
    std::vector<std::string> shown;
    for (int i = 1; i <= store.m_nNumStations; ++i) {
      shown.push_back(store.GetStationID(i) + "|" + store.GetStationName(i) + "|" +
                      std::to_string(store.GetStationFlag(i)));
    }
    return shown;
  }

  provider::CXeltReg store;
};

TEST_F(LineListTest, EachKindOfLineAddsWhatTheFormatSays) {
  // Runs of separators count as one, so "4711;;2" has the name "2" and no flags. With a blank as
  // separator, "4711 Hans Meier 2" has "Meier" in the flags' place, which reads as 0. Flags of -1
  // wrap to 4294967295 in 32 bits.
  const struct {
    const char* name;
    // A std::string built with a length can hold a NUL inside a line; one built from a plain
    // literal would end there. In that case the name is "x" and the flags behind the NUL are lost,
    // giving 0.
    std::string content;
    char separator;
    int result;
    int line;
    std::vector<std::string> stations;
  } cases[] = {
      {"semicolon", "4711;Meier;2\r\n", ';', 1, 0, {"4711|Meier|2"}},
      {"blank_splits_the_name", "4711 Hans Meier 2\r\n", ' ', 1, 0, {"4711|Hans|0"}},
      {"separators_run_together", "4711;;2\r\n", ';', 1, 0, {"4711|2|0"}},
      {"star_hash_and_lf_only", "  *12#|Empfang|0\n", '|', 1, 0, {"*12#|Empfang|0"}},
      {"flags_as_atol_reads_them", "1$a$-1\r\n2$b$ 7x\r\n", '$', 2, 0, {"1|a|4294967295", "2|b|7"}},
      {"blank_lines_are_not_counted",
       "\r\n1;a;0\r\n   \r\n14;b;0\r\n\r\n12345678901234;c;0\r\n",
       ';',
       -2,
       3,
       {}},
      {"a_letter", "1;a;0\r\n47a1;b;0\r\n", ';', -2, 2, {}},
      {"twelve_digits_pass", "123456789012;a;0\r\n", ';', 1, 0, {"123456789012|a|0"}},
      {"the_neutral_line_counts_and_adds_nothing",
       "---;Neutral;0\r\n5;e;0\r\n",
       ';',
       2,
       0,
       {"5|e|0"}},
      {"empty_file", "", ';', 0, 0, {}},
      {"first_line_without_end_or_separator", "4711", ';', -2, 1, {}},
      {"a_later_last_line_without_end_is_taken", "1;a;0\r\n4711", ';', 2, 0, {"1|a|0", "4711||0"}},
      {"a_nul_ends_the_text_of_its_line", std::string("9;x\0y;2\r\n", 10), ';', 1, 0, {"9|x|0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case keeps stations from piling up. Its first entry fills index 0, so
    // that the imported ones start at 1.
    provider::CXeltReg fresh;
    fresh.AddStationEntry(std::make_unique<provider::CStation>());
    // No case expects -7, so the check also shows that a successful import sets the number to 0
    // and does not leave it alone.
    int line = -7;
    EXPECT_EQ(ImportLineList(fresh, WriteFile(c.content), c.separator, &line), c.result);
    EXPECT_EQ(line, c.line);
    std::vector<std::string> shown;
    for (int i = 1; i <= fresh.m_nNumStations; ++i) {
      shown.push_back(fresh.GetStationID(i) + "|" + fresh.GetStationName(i) + "|" +
                      std::to_string(fresh.GetStationFlag(i)));
    }
    EXPECT_EQ(shown, c.stations);
  }
}

TEST_F(LineListTest, AFaultyOrMissingFileLeavesTheStoreAsItWas) {
  store.SetStation(-1, "100", "Alt", 0);
  int line = 0;
  EXPECT_EQ(ImportLineList(store, WriteFile("200;a;0\r\n300;b;0\r\n4x;c;0\r\n"), ';', &line), -2);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(Stations(), std::vector<std::string>{"100|Alt|0"}) << "the lines before it too";
  EXPECT_EQ(ImportLineList(store, PathInRoot("missing.txt"), ';', &line), -1);
  EXPECT_EQ(Stations(), std::vector<std::string>{"100|Alt|0"});
}

TEST_F(LineListTest, AtMost5001LinesAreTakenAndALongLineIsReadInPieces) {
  std::string content;
  for (int i = 0; i < 6000; ++i) content += std::to_string(100000 + i) + ";n;0\r\n";
  int line = 0;
  // The faulty line at the end would give -2 if it were reached; the result 5001 shows that
  // reading stopped before it.
  EXPECT_EQ(ImportLineList(store, WriteFile(content + "bad line\r\n"), ';', &line), 5001);
  EXPECT_EQ(store.m_nNumStations, 5001) << "the rest of the file is not read";

  // 299 characters fill the line buffer: the rest of the line is read as the next line.
  provider::CXeltReg other;
  // "1;" and 297 letters make exactly 299 characters, so "2;b;0" starts the next piece and becomes
  // a station of its own. This store has no neutral line, so its stations start at index 0.
  const std::string longName(297, 'n');
  EXPECT_EQ(ImportLineList(other, WriteFile("1;" + longName + "2;b;0\r\n"), ';', &line), 2);
  EXPECT_EQ(other.GetStationName(0), longName);
  EXPECT_EQ(other.GetStationID(1) + other.GetStationName(1), "2b") << "the piece after 299";
}

class Rows final : public LineRows {
 public:
  struct Row {
    std::string number, name;
    bool acd;
  };
  explicit Rows(std::vector<Row> rows) : rows_(std::move(rows)) {}
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string CallNumber(int row) const override { return At(row).number; }
  std::string Name(int row) const override { return At(row).name; }
  std::uint32_t Flags(int row) const override { return At(row).acd ? 2 : 0; }

 private:
  // The checked at() throws for a row outside the list, so an export that ran past the last row
  // would fail the test.
  const Row& At(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  std::vector<Row> rows_;
};

TEST_F(LineListTest, ExportWritesEveryRowButTheNeutralLineWithCrLf) {
  store.SetStation(-1, "100", "Meier", 0);
  store.SetStation(-1, "200", "Hans Huber", 2);
  const Rows rows({{"---", "", false}, {"100", "Meier", false}, {"200", "Hans Huber", true}});
  const std::string path = PathInRoot("out.txt");
  // Three rows were gone through, although the file gets two lines: the neutral line counts in the
  // result but is not written.
  EXPECT_EQ(ExportLineList(store, path, ';', rows), 3);
  EXPECT_EQ(ReadFile(path), "100;Meier;0\r\n200;Hans Huber;2\r\n");

  int line = 0;
  provider::CXeltReg back;
  EXPECT_EQ(ImportLineList(back, path, ';', &line), 2) << "what is written reads back";
  EXPECT_EQ(back.GetStationName(1), "Hans Huber");
}

TEST_F(LineListTest, ExportStopsAtTheLastRowAndAtTheStoresLastLine) {
  const std::string path = PathInRoot("out.txt");
  provider::CXeltReg empty;
  // There is a row to write, but the store holds no station, and the store's end stops the export
  // as well.
  EXPECT_EQ(ExportLineList(empty, path, ';', Rows({{"1", "a", false}})), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadFile(path), "") << "no line: an empty file";

  for (int i = 0; i < 5; ++i) store.SetStation(-1, std::to_string(i), "x", 0);
  // The store has six entries and the grid two rows, so the rows end first. "7" and "Pia" are in
  // no station: the text comes from the rows, not from the store.
  EXPECT_EQ(ExportLineList(store, path, ' ', Rows({{"---", "", false}, {"7", "Pia", true}})), 2)
      << "one preselected line: the grid has fewer rows than the store";
  EXPECT_EQ(ReadFile(path), "7 Pia 2\r\n");

  EXPECT_EQ(ExportLineList(store, PathInRoot("no/such/dir.txt"), ';', Rows({})), -1);
  // Placed after the other exports because the limit would hit them too. The same rows that gave 2
  // above must now give -1.
  testing::FileSizeLimit fullDisk(1);
  EXPECT_EQ(ExportLineList(store, path, ';', Rows({{"---", "", false}, {"7", "Pia", true}})), -1)
      << "a full disk: the lines were not written";
}

}  // namespace
}  // namespace korvane::provider_ui
