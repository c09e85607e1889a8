// The rebuild of one table by the update tool: a 200,000-row table of the configuration
// database's [Extension] shape, moved out, created anew with one more column and its
// indexes, and moved back, in one transaction. Target: at least 100,000 rows per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "korvane/hormak/database_update.h"

namespace korvane::hormak {
namespace {

// Ends the filling recursion and counts the items per iteration, so the reported rate stays in
// rows per second when it changes.
constexpr int kRows = 200000;

// Both databases start from this text, so the column added for the update file is their only
// difference in shape.
constexpr const char* kTable =
    "CREATE TABLE Extension (cntExtension INTEGER PRIMARY KEY AUTOINCREMENT, cntBox INTEGER, "
    "sExtensionId TEXT, sName TEXT, iType INTEGER, bFlagDelete INTEGER NOT NULL DEFAULT 0, "
    "dtLastLocalModified TEXT, iSyncCounter INTEGER, biIPAddress REAL, sTxt TEXT);"
    "CREATE INDEX IX_Extension_sExtensionId ON Extension (sExtensionId);"
    "CREATE INDEX IX_Extension_cntBox ON Extension (cntBox);";

class QuietHost final : public UpdateHost {
 public:
  void SetStatus(const std::string&) override {}
  void AddTrace(const std::string&) override {}
  void ProcessEvents() override {}
  // Ends the process instead of returning an answer, so a run that reported an error yields no
  // timing.
  ErrorAnswer ErrorBox(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
  }
  bool AskYesNo(const std::string&) override { return false; }
  void Inform(const std::string&) override {}
  void EnableStart(bool) override {}
  void EnableExit(bool) override {}
  void EnableTrace(bool) override {}
  void ShowTraceWindow() override {}
  void ShowMainWindow() override {}
  void CloseMainWindow() override {}
  void RunUnattended() override {}
};

// Runs every statement of `sql` on a connection closed before returning; a failure ends the
// process.
void Execute(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::abort();
  }
  sqlite3_close(db);
}

// The static is filled on the first call only, so a repeated run of the benchmark reuses the files
// instead of writing the rows again.
std::filesystem::path BenchDirectory() {
  static const std::filesystem::path directory = [] {
    std::string root = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) std::abort();
    // The atexit lambda captures nothing, so it needs the path in static storage.
    static const std::string removeAtExit = root;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    const std::filesystem::path dir = root;
    // The recursion yields i from 1 to kRows. Row i = 65 gets cntBox 1 (65 % 64), sExtensionId
    // '10065' and iType 2 (65 % 7).
    Execute(dir / kInstalledFile,
            std::string("PRAGMA journal_mode = WAL;") + kTable +
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kRows) +
                ") INSERT INTO Extension (cntBox, sExtensionId, sName, iType, "
                "dtLastLocalModified, iSyncCounter, biIPAddress, sTxt) SELECT i % 64, "
                "CAST(10000 + i AS TEXT), 'Extension ' || i, i % 7, '2024-05-01 12:00:00', i, "
                "3232235520.0 + i, 'a station of the test' FROM n;");
    // Holds no rows, only the wanted shape. SQLite adds a NOT NULL column only with a default that
    // is not null.
    Execute(dir / kUpdateFile, std::string(kTable) +
                                   "ALTER TABLE Extension ADD COLUMN "
                                   "sDisplayName TEXT NOT NULL DEFAULT '';");
    return dir;
  }();
  return directory;
}

void BM_UpdateTable(benchmark::State& state) {
  QuietHost host;
  DatabaseUpdate database(host);
  // Set before the two opens, which are given no path; the set-up up to the loop is untimed.
  database.SystemDirectory = BenchDirectory();
  database.OpenOldDatabase();
  database.OpenNewDatabase();
  for (auto _ : state) database.UpdateTable("Extension");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_UpdateTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::hormak
