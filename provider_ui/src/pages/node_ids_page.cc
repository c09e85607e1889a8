/*
 * Shows the store's nodes in a grid whose columns depend on the store's system value, and lets the
 * user add, edit, delete and sort them. New entries arrive as window messages and pass into the
 * store's ownership, while each row's userData leads back to its entry, so edits and deletions act
 * on the store at once. Reaching the database is left to the sheet's save. busy_ is set while the
 * page itself changes the grid, so that the grid's callbacks do not take this for user input.
 */
#include "korvane/provider_ui/node_ids_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/dlg_add_nodes.h"
#include "korvane/provider_ui/dlg_ids.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/string_table.h"
#include "page_group_box.h"

namespace korvane::provider_ui {
namespace {

using widgets::CItemInfo;
using widgets::CTreeItem;
using widgets::UiText;

// Both constants are values of the store's m_iSystem: page 1 stores 3 for kBrodmel and 5 for
// kTolvar.
constexpr int kPbxNodes = 3;
constexpr int kDispatchers = 5;

}  // namespace

CNodeIdsPage::CNodeIdsPage(CSettings& settings)
    : PropertyPage(UiText("Assignment", "Zuordnung")), settings_(settings) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new PageGroupBox(UiText("Nodes", "Knoten"), this);
  auto* groupLayout = new QVBoxLayout(group);
  grid_ = new CIdsList(settings_.Store(), group);
  groupLayout->addWidget(grid_);
  auto* row = new QHBoxLayout;
  add_ = widgets::SetControlId(new QPushButton(UiText("&Add", "&Hinzufügen"), group), kAddId);
  delete_ = widgets::SetControlId(new QPushButton(UiText("&Delete", "&Löschen"), group), kDeleteId);
  row->addWidget(add_);
  row->addWidget(delete_);
  row->addStretch();
  groupLayout->addLayout(row);
  layout->addWidget(group);
  connect(add_, &QPushButton::clicked, this, [this] { OnAddNode(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDeleteNodes(); });
}

// The grid is a child widget and is destroyed later, by the QWidget base. Clearing the sink first
// keeps it from calling back into a page that is already gone.
CNodeIdsPage::~CNodeIdsPage() { grid_->ClearNotifySink(); }

bool CNodeIdsPage::OnInitDialog() {
  busy_ = true;
  PropertyPage::OnInitDialog();
  grid_->SetNotifySink(this);
  ApplyNodeType();
  busy_ = false;
  return true;
}

bool CNodeIdsPage::OnSetActive() {
  // The system is read at each activation because page 1 can change it while the sheet is open.
  // With system 3, nodes can be neither added nor deleted by the buttons.
  const bool editable = settings_.Store().m_iSystem != kPbxNodes;
  add_->setEnabled(editable);
  delete_->setEnabled(editable);
  ApplyNodeType();
  return PropertyPage::OnSetActive();
}

void CNodeIdsPage::ApplyNodeType() {
  const int type = settings_.Store().m_iSystem;
  const int shown = nodeTypeShown_;
  // The grid is rebuilt only when the type moves into or out of 3 or 5. Going from 2 to 5 or from
  // 3 to 5 rebuilds it; going from 2 to another type outside the two keeps the grid.
  if ((type == kPbxNodes) != (shown == kPbxNodes) ||
      (type == kDispatchers) != (shown == kDispatchers)) {
    busy_ = true;
    grid_->DeleteAllTreeItems();
    if (type == kDispatchers) grid_->setEnabled(true);
    // Any other type leaves the grid without columns and rows.
    grid_->SetupColumns(type);
    busy_ = false;
  }
  nodeTypeShown_ = type;
}

// Header clicks reach the page through its group box. Both messages count as handled even when the
// payload is gone, so they do not go on to the base class.
bool CNodeIdsPage::PreTranslateMessage(widgets::WindowMessageEvent& message) {
  switch (message.message()) {
    case widgets::WM_INSERT_NODE:
      if (auto entry = message.TakePayload<provider::CNodeIDInfo>()) OnInsertNode(std::move(entry));
      return true;
    case widgets::WM_GRID_COLUMNCLICK:
      if (auto click = message.TakePayload<widgets::NMLISTVIEW>()) SortByColumn(click->iSubItem);
      return true;
    default:
      return PropertyPage::PreTranslateMessage(message);
  }
}

void CNodeIdsPage::OnAddNode() {
  if (settings_.Store().m_iSystem == kDispatchers) {
    CDlgAddNodes dialog(settings_.Store(), this);
    dialog.SetTargetWindow(this);
    dialog.DoModal();
  } else {
    CDlgIDs dialog(this);
    dialog.SetTargetWindow(this);
    dialog.DoModal();
  }
}

// Owns the entry from here on. If its node ID is already in the grid, the entry is not stored and
// is freed on return.
void CNodeIdsPage::OnInsertNode(std::unique_ptr<provider::CNodeIDInfo> entry) {
  entry->m_bChanged = 1;
  if (RowHasNodeId(entry->nVNodeID, nullptr)) {
    Say(IDS_NODE_EXISTS);
  } else {
    busy_ = true;
    // The row must be built before the next line moves the entry into the store, as entry is null
    // after that.
    grid_->InsertRootItem(grid_->RowFor(*entry));
    settings_.Store().AddNodeEntry(std::move(entry));
    grid_->EnsureVisible(grid_->GetItemCount() - 1, false);
    busy_ = false;
  }
  MarkModified();
}

void CNodeIdsPage::OnDeleteNodes() {
  setUpdatesEnabled(false);
  // The selection is asked for anew after each deletion, since the rows below move up and old row
  // numbers no longer fit.
  for (int row = grid_->GetSelectedRow(); row != -1; row = grid_->GetSelectedRow()) {
    CTreeItem* item = grid_->GetTreeItem(row);
    // The store's entry is removed first, while the item's data can still be read.
    ItemDeleted(item->GetData());
    grid_->DeleteTreeItem(item, row);
  }
  setUpdatesEnabled(true);
  update();
}

void CNodeIdsPage::SortByColumn(int column) {
  grid_->SortItems([column](const CTreeItem* a, const CTreeItem* b) {
    const CItemInfo& x = *a->GetData();
    const CItemInfo& y = *b->GetData();
    // Node IDs compare as numbers, so 9 comes before 10. This is also the tie-breaker for equal
    // ports.
    const int byNodeId =
        CompareNumbers(LeadingNumber(x.GetSubItemText(0)), LeadingNumber(y.GetSubItemText(0)));
    switch (column) {
      case 0: {
        // Names compare byte by byte: capitals come before small letters, and Box10 before Box9.
        const std::string first = x.GetItemText().toStdString();
        const std::string second = y.GetItemText().toStdString();
        return first < second ? -1 : first > second ? 1 : 0;
      }
      case CIdsList::kNodeIdColumn:
        return byNodeId;
      case CIdsList::kPortColumn: {
        const int byPort =
            CompareNumbers(LeadingNumber(x.GetSubItemText(2)), LeadingNumber(y.GetSubItemText(2)));
        return byPort != 0 ? byPort : byNodeId;
      }
      default:
        return 0;  // the address column leaves the order as it is
    }
  });
}

// Looks at the grid's text, not at the store. The row given as except is skipped, so that an
// edited row does not clash with itself.
bool CNodeIdsPage::RowHasNodeId(std::int32_t nodeId, const CItemInfo* except) const {
  for (int row = 0; row < grid_->GetItemCount(); ++row) {
    const CTreeItem* item = grid_->GetTreeItem(row);
    if (item == nullptr || item->GetData() == except) continue;
    if (LeadingNumber(item->GetData()->GetSubItemText(0)) == nodeId) return true;
  }
  return false;
}

void CNodeIdsPage::ItemDeleted(CItemInfo* item) {
  // The row's own entry, not the first of its node ID.
  if (auto* node = static_cast<provider::CNodeIDInfo*>(item->userData)) {
    provider::CXeltReg& store = settings_.Store();
    // The lookup goes by the entry's pointer, and a negative index means the store does not hold
    // it.
    const int index = store.GetNodeIndex(node);
    if (index >= 0) store.RemoveNode(index);
  }
  MarkModified();
}

bool CNodeIdsPage::ItemDataChanged(CItemInfo*, int, int*) {
  if (busy_) return true;
  MarkModified();
  return true;
}

// Checks the whole row whichever cell was edited, and reports only the first fault found. With a
// fault the entry keeps its old values and false is returned; otherwise all its fields are written
// from the row and it is marked changed.
bool CNodeIdsPage::ValidateSubItem(CItemInfo* item, int) {
  if (busy_) return true;
  // Only the grids of node types other than 3 and 5 edit cells.
  const std::string nodeId = item->GetSubItemText(0).toStdString();
  const std::string port = item->GetSubItemText(2).toStdString();
  unsigned fault = 0;
  if (!CGenFuncs::IsAllDigits(nodeId)) {
    fault = IDS_NODE_ID_NOT_NUMBER;
  } else if (!CGenFuncs::IsAllDigits(port)) {
    fault = IDS_PORT_NOT_NUMBER;
  } else if (port.empty()) {
    fault = IDS_PORT_EMPTY;
  } else if (nodeId.empty()) {
    fault = IDS_NODE_ID_EMPTY;
  } else if (RowHasNodeId(static_cast<std::int32_t>(LeadingNumber(item->GetSubItemText(0))),
                          item)) {
    fault = IDS_NODE_EXISTS;
  }
  if (fault != 0) {
    Say(fault);
  } else if (auto* node = static_cast<provider::CNodeIDInfo*>(item->userData)) {
    node->nVNodeID = static_cast<std::int32_t>(LeadingNumber(item->GetSubItemText(0)));
    node->m_dwIPAddress = CGenFuncs::StringToIP(item->GetSubItemText(1).toStdString());
    node->m_iIPPort = static_cast<std::int32_t>(LeadingNumber(item->GetSubItemText(2)));
    node->m_strBoxName = item->GetItemText().toStdString();
    node->m_bChanged = 1;
  }
  MarkModified();
  return fault == 0;
}

// m_bModified is what the sheet's OnOK and SaveMainSheet read; SetModified marks the property page
// itself.
void CNodeIdsPage::MarkModified() {
  settings_.m_bModified = 1;
  SetModified(true);
}

void CNodeIdsPage::Say(unsigned stringId) const {
  widgets::AppMessageBox(widgets::LoadString(stringId));
}

}  // namespace korvane::provider_ui
