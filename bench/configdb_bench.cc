// Costs of the configuration database layer on a real file: reading all extensions of a
// large configuration, and the stamped insert (sync counter + reuse lookup + insert).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "korvane/configdb/configdb.h"

namespace korvane::configdb {
namespace {

// A database of its own under a fresh temporary root.
CDatabase& BenchDatabase() {
  static CDatabase* db = [] {
    std::string root = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) std::abort();
    setenv("KORVANE_ROOT", root.c_str(), 1);
    static const std::string removeAtExit = root;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    auto* opened = new CDatabase;
    opened->OpenEx(DefaultConnectString());
    opened->Execute("BEGIN");
    for (int i = 0; i < 5000; ++i) {
      opened->Execute("INSERT INTO Extension (cntBox, sExtensionId, sName) VALUES (1, ?, ?)",
                      {std::to_string(10000 + i), "Extension " + std::to_string(i)});
    }
    opened->Execute("COMMIT");
    return opened;
  }();
  return *db;
}

void BM_ReadAllExtensions(benchmark::State& state) {
  CDatabase& db = BenchDatabase();
  for (auto _ : state) {
    CExtRecordSet rs(&db);
    rs.SetFilter("cntBox = ?", 1);
    rs.Open();
    long rows = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ReadAllExtensions)->Unit(benchmark::kMillisecond);

void BM_StampedInsert(benchmark::State& state) {
  CDatabase& db = BenchDatabase();
  int next = 0;
  for (auto _ : state) {
    CTrunkRecordSet rs(&db);
    rs.m_strFilter = "1 = 0";
    rs.Open();
    rs.AddNew();
    rs.cntBox = 1;
    rs.sTrunk = std::to_string(next++);
    rs.Update();
  }
}
BENCHMARK(BM_StampedInsert)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane::configdb
