// CNodeIdsPage (dialog 2006, "Assignment"): the nodes the provider works with, in CIdsList.
// Node type 3 shows every PBX node read-only; node type 5 the dispatcher instances assigned
// to the provider, added through the insert-nodes dialog and deleted here. Every change goes
// straight into the bound store's node list and sets the settings' m_bModified. The grid is
// rebuilt only when the node type moves into or out of 3 or 5.
//
// A deleted row removes its own node entry (the row's user data) from the node list.
// User-interface thread only.
#pragma once

#include <QPushButton>
#include <memory>

#include "korvane/provider_config/node_id_info.h"
#include "korvane/provider_ui/ids_list.h"
#include "korvane/widgets/grid/item_info.h"
#include "korvane/widgets/property_page.h"

namespace korvane::provider_ui {

class CSettings;

class CNodeIdsPage : public widgets::PropertyPage, public widgets::CItemInfoNotifySink {
 public:
  static constexpr int kGridPlaceId = 2037;
  static constexpr int kAddId = 2038;
  static constexpr int kDeleteId = 2039;

  explicit CNodeIdsPage(CSettings& settings);
  ~CNodeIdsPage() override;

  CIdsList& Grid() { return *grid_; }

  void OnAddNode();
  void OnDeleteNodes();

  // PropertyPage
  bool OnInitDialog() override;
  bool OnSetActive() override;

  // CItemInfoNotifySink
  bool ItemDataChanged(widgets::CItemInfo* item, int column, int* newState) override;
  bool ValidateSubItem(widgets::CItemInfo* item, int subItem) override;
  void ItemDeleted(widgets::CItemInfo* item) override;

 protected:
  bool PreTranslateMessage(widgets::WindowMessageEvent& message) override;

 private:
  void ApplyNodeType();
  void OnInsertNode(std::unique_ptr<provider::CNodeIDInfo> entry);
  void SortByColumn(int column);
  // The row other than `except` whose V-Node ID reads as the number, if any.
  bool RowHasNodeId(std::int32_t nodeId, const widgets::CItemInfo* except) const;
  void MarkModified();
  void Say(unsigned stringId) const;

  CSettings& settings_;
  CIdsList* grid_;
  QPushButton* add_;
  QPushButton* delete_;
  int nodeTypeShown_ = 0;
  bool busy_ = false;
};

}  // namespace korvane::provider_ui
