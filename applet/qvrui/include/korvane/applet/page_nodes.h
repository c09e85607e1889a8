// CPageNodes (dialog 1002, "Assignment"): the PBX nodes this dispatcher serves over TCP/IP,
// in a CIdsList. Every change goes into the configuration's node list at once (the sheet's
// save writes it): nodes posted by the add dialogs (message 5353; CDlgAddNodes for system
// types 3 and 5, else CDlgAddNode), cells edited in place, rows deleted, the trace box, and
// the node file's import (PBX nodes only: this PC's own entry stays) and export. A node
// whose QVR port is the own entry's is refused (186), as are a used node id (111) and a
// used QVR port (167). User-interface thread only.
#pragma once

#include "korvane/applet/ids_list.h"
#include "korvane/widgets/grid/item_info.h"
#include "korvane/widgets/property_page.h"

class QPushButton;

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CPageNodes : public widgets::PropertyPage, public widgets::CItemInfoNotifySink {
 public:
  static constexpr int kIdd = 1002;
  static constexpr int kAdd = 2038;
  static constexpr int kDelete = 2039;
  static constexpr int kImport = 7;
  static constexpr int kExport = 8;

  explicit CPageNodes(configdb::CQVRConfig& config);
  ~CPageNodes() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override;

  void OnAdd();
  void OnDelete();
  void OnImport();
  void OnExport();
  void SortByColumn(int column);
  // Fills the rows from the node list again (after a save the stored nodes have new keys).
  void RefreshRows();
  CIdsList& Grid() { return *grid_; }

  // CItemInfoNotifySink
  bool ItemDataChanged(widgets::CItemInfo* item, int column, int* newState) override;
  bool ValidateSubItem(widgets::CItemInfo* item, int subItem) override;
  void ItemDeleted(widgets::CItemInfo* item) override;

 protected:
  bool PreTranslateMessage(widgets::WindowMessageEvent& message) override;

 private:
  void AddPostedNode(configdb::CNodeInfo node);
  enum class Clash { kNone, kNodeId, kQvrPort };
  // 186 when the port is the own entry's; else 111 or 167 against the rows (other than
  // `except`); kNone when the node may stay.
  Clash CheckClashes(std::int32_t nodeId, std::int32_t qvrPort, const widgets::CTreeItem* except);

  configdb::CQVRConfig& config_;
  CIdsList* grid_;
  QPushButton* import_;
  QPushButton* export_;
  bool suppress_ = false;
};

}  // namespace korvane::applet
