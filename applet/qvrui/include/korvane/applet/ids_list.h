// CIdsList (control 3200): the grid of the Nodes page, one row per PBX node (name, V-Node
// ID, node address, node port, QVR port, trace box); each row's data is the node's key in
// the node list. With system type 3 or 5 only the QVR port can be edited. The space bar
// toggles the trace box of the selected row; the Delete key reports each removed row to
// the sink. User-interface thread only.
#pragma once

#include <memory>

#include "korvane/dispatcher_config/node_info.h"
#include "korvane/widgets/grid/image_list.h"
#include "korvane/widgets/grid/super_grid_ctrl.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CIdsList : public widgets::CSuperGridCtrl {
 public:
  static constexpr int kId = 3200;
  enum Column { kName, kNodeId, kAddress, kNodePort, kQvrPort, kTrace };

  CIdsList(configdb::CQVRConfig& config, QWidget* parent = nullptr);
  ~CIdsList() override;

  // The six columns, then Refresh.
  void InitColumns();
  // Each column's share of the grid's width; again whenever the layout resizes the grid.
  void FitColumns();
  // All rows again from the node list (not the dispatcher's own entry).
  void Refresh();
  void AddNode(const configdb::CNodeInfo& node, bool makeVisible);
  static std::int32_t KeyOf(const widgets::CTreeItem& item);

  // CSuperGridCtrl
  int GetItemImage(widgets::CTreeItem* item) override;
  widgets::COLORREF GetFocusCellColor() override;
  void OnCellClick(unsigned flags, QPoint point, widgets::LVHITTESTINFO* hit) override;
  QPixmap CreateDragImage(int row) override;
  bool CanDeleteItem(widgets::CTreeItem* item, int row) override;
  bool HandleReturnKey() override;
  bool HandleSpaceKey() override;
  bool CellDoubleClicked(int row, int focusColumn) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  configdb::CQVRConfig& config_;
  std::unique_ptr<widgets::ImageList> images_;
};

// The multi-node system types, whose nodes come from the database.
bool IsMultiNodeSystem(std::int32_t system);

}  // namespace korvane::applet
