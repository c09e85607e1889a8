// The tree-list grid offscreen, with its window shown: filling 5,001 root rows (the line
// devices page's stations and the neutral line) and sorting them by number, and expanding
// a branch of 10,000 children. Painting is not part of the measure.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "korvane/widgets/grid/image_list.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::widgets {
namespace {

// Each benchmark below builds its own grid and fills it with items from Row, so all of them
// measure the same three columns in a window of the same size.
class BenchGrid : public CSuperGridCtrl {
 public:
  BenchGrid() : images_(16, 16) {
    SetImageList(&images_, LVSIL_SMALL);
    SetImageSize(16, 16);
    InsertColumn(0, "Call number", LVCFMT_LEFT, 120);
    InsertColumn(1, "Name", LVCFMT_LEFT, 200);
    InsertColumn(2, "ACD", LVCFMT_CENTER, 50);
    resize(600, 400);
    show();
  }
  // This body runs before images_ is destroyed and the base destructor after it, so detaching here
  // keeps the base from holding a pointer to a dead list.
  ~BenchGrid() override { SetImageList(nullptr, LVSIL_SMALL); }

  std::unique_ptr<CItemInfo> Row(int number) {
    auto info = std::make_unique<CItemInfo>();
    info->SetItemText(QString::number(number));
    info->AddSubItemText(QString("Station %1").arg(number));
    info->AddSubItemText({});
    info->SetControlType(CItemInfo::CT_CHECKBOX3, 1);
    return info;
  }

 private:
  ImageList images_;
};

void BM_Fill5001RootsAndSortByNumber(benchmark::State& state) {
  BenchGrid grid;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied off the clock; otherwise each iteration would add 5,001 more rows to those of the
    // last.
    grid.DeleteAllTreeItems();
    state.ResumeTiming();
    for (int station = 0; station < 5001; ++station) {
      // 7919 and 5001 share no factor, so each number from 100 to 5100 comes up exactly once:
      // stations 0, 1 and 2 get 100, 3018 and 935.
      grid.InsertRootItem(grid.Row((station * 7919) % 5001 + 100));  // numbers out of order
    }
    // Compares as integers, since as text "1000" would come before "200"; with numbers this small
    // the difference cannot overflow.
    grid.SortItems([](const CTreeItem* a, const CTreeItem* b) {
      return a->GetData()->GetItemText().toInt() - b->GetData()->GetItemText().toInt();
    });
    benchmark::DoNotOptimize(grid.GetItemCount());
  }
}
BENCHMARK(BM_Fill5001RootsAndSortByNumber)->Unit(benchmark::kMillisecond);

void ExpandBranchOf10000(benchmark::State& state, bool wholeBranch) {
  BenchGrid grid;
  CTreeItem* root = grid.InsertRootItem(grid.Row(1));
  for (int child = 0; child < 10000; ++child) grid.InsertChildItem(root, grid.Row(child));
  grid.InsertRootItem(grid.Row(2));  // rows after the branch move too
  for (auto _ : state) {
    if (wholeBranch) {
      int last = 0;
      grid.ExpandBranch(root, &last);
    } else {
      grid.ExpandItem(root, 0);
    }
    benchmark::DoNotOptimize(grid.GetItemCount());
    // The collapse is untimed and puts the branch back, so that the next iteration has 10,000
    // children to expand again.
    state.PauseTiming();
    grid.CollapseItem(root);
    state.ResumeTiming();
  }
}

void BM_ExpandItemOf10000Children(benchmark::State& state) { ExpandBranchOf10000(state, false); }
BENCHMARK(BM_ExpandItemOf10000Children)->Unit(benchmark::kMillisecond);

void BM_ExpandBranchOf10000Children(benchmark::State& state) { ExpandBranchOf10000(state, true); }
BENCHMARK(BM_ExpandBranchOf10000Children)->Unit(benchmark::kMillisecond);

// The reverse of ExpandBranchOf10000: the expansion is off the clock, and no root row follows the
// branch.
void BM_CollapseItemOf10000Children(benchmark::State& state) {
  BenchGrid grid;
  CTreeItem* root = grid.InsertRootItem(grid.Row(1));
  for (int child = 0; child < 10000; ++child) grid.InsertChildItem(root, grid.Row(child));
  for (auto _ : state) {
    state.PauseTiming();
    grid.ExpandItem(root, 0);
    state.ResumeTiming();
    grid.CollapseItem(root);
    benchmark::DoNotOptimize(grid.GetItemCount());
  }
}
BENCHMARK(BM_CollapseItemOf10000Children)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::widgets

int main(int argc, char** argv) {
  // Must come before the QApplication, which chooses its platform plugin when constructed; the 1
  // replaces a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt needs this object before any widget exists. It also takes its own options out of argv, so
  // the check below doesn't reject them.
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
