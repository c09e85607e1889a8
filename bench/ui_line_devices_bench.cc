// The Linedevices page offscreen, shown: filling its grid with the neutral line and 5,000
// stations of the store and sorting them by call number, as the page's initialisation does.
// Budget: 100 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/tsp_ui_page2.h"
#include "korvane/provider_ui/ui_strings.h"

namespace korvane::provider_ui {
namespace {

void BM_Fill5001StationsAndSortByNumber(benchmark::State& state) {
  CSettings* settings = CSettings::GetInstance();
  provider::CXeltReg& store = settings->Store();
  store.RemoveAllStations();
  for (int i = 0; i < 5000; ++i) {
    // Numbers out of order, so that the sort has work to do.
    store.SetStation(-1, std::to_string((i * 7919) % 5000 + 100), "Station " + std::to_string(i),
                     i % 3 == 0 ? 2 : 0);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<CTspUiPage2>(*settings);
    page->resize(600, 400);
    page->show();
    state.ResumeTiming();
    page->OnInitDialog();
    benchmark::DoNotOptimize(page->RowCount());
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Fill5001StationsAndSortByNumber)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::provider_ui

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char root[] = "/tmp/korvane-line-devices-bench-XXXXXX";
  if (::mkdtemp(root) == nullptr) return 1;
  setenv("KORVANE_ROOT", root, 1);
  QApplication application(argc, argv);
  korvane::widgets::SetModuleStringTable(&korvane::provider_ui::ProviderUiStrings());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  korvane::provider_ui::CSettings::ResetInstanceForTest();
  std::filesystem::remove_all(root);
  return 0;
}
