// Drives a grid's model through random sequences of operations (insert, delete, expand,
// collapse, sort, select, drop, and the rest) and checks after each step that the list
// rows and the tree are in step: one row per visible item, in pre-order, each item's stored
// and walked row its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "grid_in_step.h"
#include "korvane/widgets/grid/super_grid_model.h"

namespace korvane::widgets {
namespace {

// Reads past the end give 0 instead of failing, so a step whose bytes run out midway still
// completes. The bytes are not copied and must outlive this object.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void AppendAll(CTreeItem* item, std::vector<CTreeItem*>* out) {
  out->push_back(item);
  for (const auto& child : item->GetChildren()) AppendAll(child.get(), out);
}

class Driver {
 public:
  Driver() {
    grid_.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    grid_.InsertColumn(1, "Value", LVCFMT_LEFT, 60);
    grid_.SetViewSize(160, 100);
  }

  // Reads the operation from one byte, then its operands as each case asks for them. The item list
  // is rebuilt on every call because an earlier step may have deleted items, so no item pointer is
  // carried between steps.
  void Step(Input& in) {
    std::vector<CTreeItem*> all;
    for (const auto& root : grid_.Roots()) AppendAll(root.get(), &all);
    // Takes its byte even when the tree is empty. With 3 items, byte 7 picks all[1]; 255 gives
    // null, to exercise calls without an item.
    auto pick = [&]() -> CTreeItem* {
      const unsigned n = in.Byte();
      return all.empty() || n == 255 ? nullptr : all[n % all.size()];
    };
    // Ranges from -1 to the row count, one beyond the valid rows at either end: with 3 rows, -1 to
    // 3.
    auto row = [&] { return static_cast<int>(in.Byte() % (grid_.GetItemCount() + 2)) - 1; };
    switch (in.Byte() % 14) {
      case 0:
        grid_.InsertRootItem(Info(in.Byte()));
        break;
      case 1: {
        CTreeItem* parent = pick();
        const bool update = (in.Byte() & 1) != 0;
        grid_.InsertChildItem(parent, Info(in.Byte()), update);
        break;
      }
      case 2: {
        CTreeItem* item = pick();
        grid_.DeleteTreeItem(item, (in.Byte() & 1) != 0 ? grid_.GetItemRow(item) : row());
        break;
      }
      case 3: {
        CTreeItem* item = pick();
        grid_.ExpandItem(item, (in.Byte() & 1) != 0 ? grid_.GetItemRow(item) : row());
        break;
      }
      case 4:
        grid_.CollapseItem(pick());
        break;
      case 5: {
        CTreeItem* item = pick();
        int last = 0;
        grid_.ExpandBranch(item, &last);
        break;
      }
      case 6: {
        CTreeItem* item = pick();
        grid_.SortChildren(item, (in.Byte() & 1) != 0);
        break;
      }
      case 7:
        grid_.SortItems([](const CTreeItem* a, const CTreeItem* b) {
          return a->GetData()->GetItemText().compare(b->GetData()->GetItemText());
        });
        break;
      case 8:
        grid_.SelectTreeItem(pick());
        break;
      case 9: {
        // Read in its own statement because C++ leaves the order of argument evaluation open; two
        // row() calls in one argument list could swap the bytes between builds.
        const int dragRow = row();
        grid_.DropRowOn(dragRow, row());
        break;
      }
      case 10:
        grid_.DeleteChildItems(pick());
        break;
      case 11: {
        CTreeItem* item = pick();
        if (item != nullptr && item->GetParentItem() == nullptr) {
          grid_.RemoveRootItem(item);
        } else {
          grid_.UnlinkTreeItem(item);
        }
        break;
      }
      case 12:
        grid_.SetItemState(row(), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        break;
      case 13:
        // Needs a second byte of 0, so that the tree is seldom emptied and can grow.
        if (in.Byte() == 0) grid_.DeleteAllTreeItems();
        break;
    }
  }

  void Check() const {
    const std::string out = testing::RowsOutOfStep(grid_);
    if (!out.empty()) {
      std::fprintf(stderr, "rows out of step: %s\n", out.c_str());
      // Crashes on purpose, so the fuzzer records the input that led here.
      __builtin_trap();
    }
  }

 private:
  // Item texts repeat on purpose, giving sorts equal keys: 3 and 19 both become "3", while the
  // sub-item keeps the full number.
  static std::unique_ptr<CItemInfo> Info(unsigned text) {
    auto info = std::make_unique<CItemInfo>();
    info->SetItemText(QString::number(text % 16));
    info->AddSubItemText(QString::number(text));
    info->SetRowCheck(static_cast<int>(text & 1));
    return info;
  }

  SuperGridModel grid_;
};

}  // namespace
}  // namespace korvane::widgets

// A fresh driver per input makes each run depend on its bytes alone. The step cap bounds the time,
// as every step walks the whole tree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::widgets::Input in(data, size);
  korvane::widgets::Driver driver;
  for (int steps = 0; !in.Empty() && steps < 400; ++steps) {
    driver.Step(in);
    driver.Check();
  }
  return 0;
}
