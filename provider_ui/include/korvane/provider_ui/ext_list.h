// CExtList (control 2537): the Linedevices page's grid of the store's stations. Columns
// "Call Number", "Name" and "ACD" (a three-state check box: flag value 2 checked, else 4
// grey); the neutral line shows as "---" with the text "neutral line". Each row's user data
// is its store station entry, which the store owns. With a station filter the grid shows
// only that station index. The call number column holds a 12-digit number whole. Rows
// cannot be dragged; only ordinary stations may be deleted, and only while every line is
// shown.
// User-interface thread only.
#pragma once

#include <memory>

#include "korvane/provider_config/station.h"
#include "korvane/provider_ui/page_grid.h"

namespace korvane::provider {
class CXeltReg;
}

namespace korvane::provider_ui {

class CExtList : public PageGrid {
 public:
  static constexpr int kControlId = 2537;
  static constexpr int kAcdColumn = 2;
  static constexpr int kAllLines = -1;

  CExtList(provider::CXeltReg& store, QWidget* parent = nullptr);

  void SetStationFilter(int stationIndex) { stationFilter_ = stationIndex; }
  int GetStationFilter() const { return stationFilter_; }

  // Columns anew and a row per station (or the filtered one), in index order.
  void SetupColumnsAndFill();
  // A row's data for the station: its texts, the ACD cell and the page as its sink.
  std::unique_ptr<widgets::CItemInfo> RowFor(const provider::CStation& station) const;
  // The station of a row, null for none.
  provider::CStation* StationOf(const widgets::CTreeItem* item) const;
  provider::CStation* StationAt(int row) const { return StationOf(GetTreeItem(row)); }

  // Hooks.
  bool CanDeleteItem(widgets::CTreeItem* item, int row) override;
  bool HandleSpaceKey() override;
  bool CellDoubleClicked(int row, int focusColumn) override;

 private:
  provider::CXeltReg& store_;
  int stationFilter_ = kAllLines;
};

// The ACD cell's state of the flags: 1 for flag value 2, else 2 for value 4, else 0.
int AcdStateOfFlags(std::uint32_t flags);

}  // namespace korvane::provider_ui
