/*
 * Lists the store's nodes of one kind, PBX nodes or dispatchers, with name, node id, IP address
 * and port. SetupColumns chooses the kind, rebuilds the columns and calls Fill, which reads the
 * store under its lock. The kind stays in nodeType_, where the key, delete and double-click
 * handlers look it up to decide what they allow. Rows point at the store's node objects through
 * userData, so those objects must outlive the rows.
 */
#include "korvane/provider_ui/ids_list.h"

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

using widgets::CItemInfo;
using widgets::CTreeItem;

constexpr int kPbxNodes = 3;
constexpr int kDispatchers = 5;
constexpr int kColumns = 4;

}  // namespace

CIdsList::CIdsList(provider::CXeltReg& store, QWidget* parent)
    : PageGrid(kControlId, parent), store_(store) {}

void CIdsList::SetupColumns(int nodeType) {
  // Rows go before the columns do, and Fill comes last, so the columns are not rebuilt under
  // existing rows.
  DeleteAllTreeItems();
  nodeType_ = nodeType;
  while (GetColumnCount() > 0) DeleteColumn(0);
  unsigned titles[kColumns] = {IDS_COL_NAME, IDS_COL_VNODE_IDS, IDS_COL_IP_ADDRESS,
                               IDS_COL_IP_PORT};
  // Both kinds share the layout; dispatchers only get other titles for address and port.
  if (nodeType == kDispatchers) {
    titles[kAddressColumn] = IDS_COL_QVR_ADDRESS;
    titles[kPortColumn] = IDS_COL_QVR_PORT;
  }
  // Any other type leaves the grid without columns, and Fill adds no rows for it.
  if (nodeType == kPbxNodes || nodeType == kDispatchers) {
    const int columnWidth = ColumnShare(kColumns);
    for (int column = 0; column < kColumns; ++column) {
      InsertColumn(column, widgets::LoadString(titles[column]), widgets::LVCFMT_LEFT, columnWidth);
    }
  }
  Fill();
}

void CIdsList::Fill() {
  SetRedraw(false);
  DeleteAllTreeItems();
  {
    // The inner block releases the lock before the grid is redrawn.
    std::lock_guard lock(store_.m_csLock);
    if (nodeType_ == kDispatchers) {
      for (int index = 0; index < store_.m_nNumNodes; ++index) {
        // The count and the array are separate fields and the smaller one decides: a count of 4
        // with 3 entries gives 3 rows.
        if (index >= static_cast<int>(store_.m_arrQVRNodes.size())) break;
        InsertRootItem(RowFor(*store_.m_arrQVRNodes[static_cast<std::size_t>(index)]));
      }
    } else if (nodeType_ == kPbxNodes) {
      for (const auto& node : store_.m_arrBoxNodes) InsertRootItem(RowFor(*node));
    }
  }
  SetRedraw(true);
  Invalidate();
}

// Takes the node as non-const because userData hands out a pointer through which it can be
// changed.
std::unique_ptr<CItemInfo> CIdsList::RowFor(provider::CNodeIDInfo& node) const {
  auto info = std::make_unique<CItemInfo>(GetNotifySink());
  info->SetItemText(QString::fromStdString(node.m_strBoxName));
  info->AddSubItemText(QString::number(node.nVNodeID));
  info->AddSubItemText(QString::fromStdString(CGenFuncs::IPToString(node.m_dwIPAddress)));
  info->AddSubItemText(QString::number(node.m_iIPPort));
  // Sub-items are counted without the name column, hence the - 1.
  info->SetControlType(CItemInfo::CT_IPADDRESS, kAddressColumn - 1);
  info->userData = &node;
  return info;
}

// Leads from a row back to the node that RowFor stored; null for no row or a row without data.
provider::CNodeIDInfo* CIdsList::NodeOf(const CTreeItem* item) const {
  if (item == nullptr || item->GetData() == nullptr) return nullptr;
  return static_cast<provider::CNodeIDInfo*>(item->GetData()->userData);
}

// PBX nodes cannot be deleted. For other kinds the item must exist and have data, and it is
// notified before true is returned.
bool CIdsList::CanDeleteItem(CTreeItem* item, int) {
  if (nodeType_ == kPbxNodes) return false;
  item->GetData()->NotifyItemDeleted();
  return true;
}

// Reports Return as handled and changes nothing.
bool CIdsList::HandleReturnKey() { return true; }

// For PBX nodes the key is left unhandled; otherwise it counts as handled even when no row is
// selected.
bool CIdsList::HandleSpaceKey() {
  if (nodeType_ == kPbxNodes) return false;
  const int row = GetSelectedRow();
  CTreeItem* item = GetTreeItem(row);
  const int column = GetFocusColumn();
  if (item != nullptr && column >= 0) {
    // Only check-box cells change; the node grid has none.
    item->GetData()->SetCheck(column, item->GetData()->GetCheck(column) != 0 ? 0 : 1);
    // Repaints the one row that was changed, not the whole grid.
    RedrawItems(row, row);
  }
  return true;
}

// PBX nodes and dispatchers cannot be edited in place: a double click on them returns false before
// an editor opens.
bool CIdsList::CellDoubleClicked(int row, int focusColumn) {
  if (nodeType_ == kPbxNodes || nodeType_ == kDispatchers) return false;
  CTreeItem* item = GetTreeItem(row);
  if (item == nullptr) return false;
  if (focusColumn == 0) return EditLabel(row) != nullptr;
  CItemInfo::CONTROLTYPE type = CItemInfo::CT_EDIT;
  item->GetData()->GetControlType(focusColumn - 1, &type);
  if (type == CItemInfo::CT_IPADDRESS) return EditIPCell(row, focusColumn) != nullptr;
  if (type == CItemInfo::CT_EDIT) return EditCell(row, focusColumn) != nullptr;
  return false;
}

}  // namespace korvane::provider_ui
