// CDlgAddNodes (dialog 2012): the dispatcher instances of the configuration database whose
// PBX node is not yet in the store's node list, for the nodes page to add. Insert posts each
// selected row's node entry to the target window as its own WM_INSERT_NODE, which the
// receiver owns; the dialog stays open. The rows keep the database's order.
// User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "korvane/provider_config/node_id_info.h"
#include "korvane/provider_ui/add_list_dialog.h"

namespace korvane::provider {
class CXeltReg;
}

namespace korvane::provider_ui {

class CDlgAddNodes : public AddListDialog {
 public:
  static constexpr int kListId = 2055;

  // store: the configuration store whose node list decides what is offered.
  explicit CDlgAddNodes(provider::CXeltReg& store, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnInsert() override;

 private:
  // The node entries of the [QVR] rows with a live [Box] row, in the order found.
  std::vector<std::unique_ptr<provider::CNodeIDInfo>> ReadEntries();

  provider::CXeltReg& store_;
};

}  // namespace korvane::provider_ui
