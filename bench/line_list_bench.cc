// The line list import of a file of 5,001 lines (the most one import takes) into a store
// holding only the neutral line: reading, checking and appending. Budget: 10 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/line_list.h"

namespace korvane::provider_ui {
namespace {

void BM_Import5001Lines(benchmark::State& state) {
  char root[] = "/tmp/korvane-line-list-bench-XXXXXX";
  if (::mkdtemp(root) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  ::setenv("KORVANE_ROOT", root, 1);
  const std::string path = std::string(root) + "/lines.txt";
  {
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < kMaxImportedLines; ++i) {
      file << 100000 + i << ";Station " << i << ";" << (i % 3 == 0 ? 2 : 0) << "\r\n";
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<provider::CXeltReg>();
    auto neutral = std::make_unique<provider::CStation>();
    neutral->m_cntLink = 0;
    store->AddStationEntry(std::move(neutral));
    state.ResumeTiming();
    int line = 0;
    benchmark::DoNotOptimize(ImportLineList(*store, path, ';', &line));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMaxImportedLines);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_Import5001Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::provider_ui
