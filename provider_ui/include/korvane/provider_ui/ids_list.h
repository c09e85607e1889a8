// CIdsList (control 2001): the nodes page's grid. For node type 3 the store's PBX node list
// ([Box] rows, read-only), for node type 5 the store's node list (the dispatcher instances
// assigned to the provider); columns Name, V-Node IDs and the address and port of the node
// (type 3) or of its dispatcher (type 5). Other node types have no columns and no rows. Each
// row's user data is its node entry, which the store owns. Rows cannot be dragged.
// User-interface thread only.
#pragma once

#include <memory>

#include "korvane/provider_config/node_id_info.h"
#include "korvane/provider_ui/page_grid.h"

namespace korvane::provider {
class CXeltReg;
}

namespace korvane::provider_ui {

class CIdsList : public PageGrid {
 public:
  static constexpr int kControlId = 2001;
  static constexpr int kNodeIdColumn = 1;
  static constexpr int kAddressColumn = 2;
  static constexpr int kPortColumn = 3;

  CIdsList(provider::CXeltReg& store, QWidget* parent = nullptr);

  // The columns of the node type, then Fill.
  void SetupColumns(int nodeType);
  // A row per node of the list the node type shows.
  void Fill();
  int GetNodeType() const { return nodeType_; }
  // A row's data for the node: its texts, the address cell typed, the sink of the grid.
  std::unique_ptr<widgets::CItemInfo> RowFor(provider::CNodeIDInfo& node) const;
  provider::CNodeIDInfo* NodeOf(const widgets::CTreeItem* item) const;

  // Hooks.
  bool CanDeleteItem(widgets::CTreeItem* item, int row) override;
  bool HandleReturnKey() override;
  bool HandleSpaceKey() override;
  bool CellDoubleClicked(int row, int focusColumn) override;

 private:
  provider::CXeltReg& store_;
  int nodeType_ = 0;
};

}  // namespace korvane::provider_ui
