/*
 * Shows the configured nodes in a grid, one row for each node whose cntBox is not zero. Each row
 * carries the node's cntQVR as its key, which leads from a row back to its node. Column widths are
 * shares of the grid's width and are worked out again on every resize. Changes made by the user
 * are reported through the notify sink that each row takes from the grid when it is created.
 */
#include "korvane/applet/ids_list.h"

#include <QStyle>
#include <cmath>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/ip_list.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/dialog_ids.h"

namespace korvane::applet {

using widgets::CItemInfo;
using widgets::CItemInfoNotifySink;
using widgets::CTreeItem;

// On these systems CellDoubleClicked opens an editor for the QVR port only.
bool IsMultiNodeSystem(std::int32_t system) { return system == 3 || system == 5; }

CIdsList::CIdsList(configdb::CQVRConfig& config, QWidget* parent)
    : CSuperGridCtrl(parent),
      config_(config),
      images_(std::make_unique<widgets::ImageList>(16, 16)) {
  widgets::SetControlId(this, kId);
  SetImageList(images_.get(), widgets::LVSIL_SMALL);
  SetImageSize(16, 16);
}

// images_ is destroyed before the base class, so the grid has to let go of the pointer first.
CIdsList::~CIdsList() { SetImageList(nullptr, widgets::LVSIL_SMALL); }

namespace {

struct ColumnSpec {
  unsigned title;
  double share;  // of 40
};
// In the order in which AddNode sets a row's texts. The shares add up to 40.
constexpr ColumnSpec kColumns[] = {{kStrColumnName, 7.5},        {kStrColumnNodeId, 6},
                                   {kStrColumnNodeAddress, 9.5}, {kStrColumnNodePort, 6},
                                   {kStrColumnQvrPort, 7},       {kStrColumnTrace, 4}};

}  // namespace

// Removes existing columns first, so it can be called again. Rows are filled in last, when all
// columns exist.
void CIdsList::InitColumns() {
  while (GetColumnCount() > 0) DeleteColumn(0);
  int column = 0;
  double space = 0;  // that each column's share shows its header whole
  for (const ColumnSpec& spec : kColumns) {
    const QString title = widgets::LoadString(spec.title);
    InsertColumn(column++, title, widgets::LVCFMT_LEFT);
    // The width at which this column's share just holds its title: a 40 pixel title with share 4
    // needs 40 * 40 / 4 = 400. The largest result suits all columns.
    space = std::max(space, HeaderTextWidth(*this, title) * 40 / spec.share);
  }
  // The layout widens the page (and the sheet) to it.
  setMinimumWidth(static_cast<int>(std::ceil(space)) + 1 + (width() - ColumnSpace(*this)));
  FitColumns();
  Refresh();
}

void CIdsList::FitColumns() {
  // A resize can arrive before InitColumns has inserted every column; the widths wait until the
  // set is complete.
  if (GetColumnCount() != static_cast<int>(std::size(kColumns))) return;
  // Below 240 pixels the columns stop shrinking: the trace column with share 4 keeps at least 24.
  const double w = std::max(240, ColumnSpace(*this));
  for (int column = 0; column < GetColumnCount(); ++column) {
    SetColumnWidth(column, static_cast<int>(w * kColumns[column].share / 40));
  }
}

void CIdsList::resizeEvent(QResizeEvent* event) {
  CSuperGridCtrl::resizeEvent(event);
  FitColumns();
}

// Rebuilds all rows from the configuration, with drawing held back until the last one is in.
void CIdsList::Refresh() {
  SetRedraw(false);
  DeleteAllTreeItems();
  for (const configdb::CNodeInfo& node : config_.GetNodes()) {
    if (node.cntBox != 0) AddNode(node, false);
  }
  SetRedraw(true);
}

void CIdsList::AddNode(const configdb::CNodeInfo& node, bool makeVisible) {
  auto info = std::make_unique<CItemInfo>(GetNotifySink());
  info->SetItemText(QString::fromStdString(node.sBoxName));
  info->AddSubItemText(QString::number(node.iVNode));
  info->AddSubItemText(
      QString::fromStdString(configdb::CQVRConfig::IpNumberToString(node.dwAddress)));
  info->AddSubItemText(QString::number(node.iIPPort));
  info->AddSubItemText(QString::number(node.iQVRListenerPort));
  // Control types are counted by sub-item, which starts after the name, hence the minus one.
  // SetCheck below takes the column number itself.
  info->SetControlType(CItemInfo::CT_IPADDRESS, kAddress - 1);
  info->SetControlType(CItemInfo::CT_CHECKBOX, kTrace - 1);
  // The page's own state: no sink asks.
  CItemInfoNotifySink* sink = info->GetNotifySink();
  info->SetNotifySink(nullptr);
  info->SetCheck(kTrace, node.bTraceFile ? 1 : 0);
  info->SetNotifySink(sink);
  // The number itself is kept in the pointer field, not an address; KeyOf turns it back, and
  // nothing has to be freed.
  info->userData = reinterpret_cast<void*>(static_cast<std::intptr_t>(node.cntQVR));
  CTreeItem* item = InsertRootItem(std::move(info));
  if (makeVisible) EnsureVisible(GetItemRow(item), false);
}

std::int32_t CIdsList::KeyOf(const CTreeItem& item) {
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(item.GetData()->userData));
}

int CIdsList::GetItemImage(CTreeItem*) { return -1; }

widgets::COLORREF CIdsList::GetFocusCellColor() { return HighlightColor(*this); }

void CIdsList::OnCellClick(unsigned, QPoint, widgets::LVHITTESTINFO*) {}  // a click selects

QPixmap CIdsList::CreateDragImage(int) { return {}; }

// Tells the sink while the item still exists, so that it can read the row's data, and then allows
// the deletion.
bool CIdsList::CanDeleteItem(CTreeItem* item, int) {
  if (CItemInfoNotifySink* sink = GetNotifySink()) sink->ItemDeleted(item->GetData());
  return true;
}

bool CIdsList::HandleReturnKey() { return true; }

// Toggles the check box in the focused cell. Unlike in AddNode the sink stays attached, because
// this is a change by the user.
bool CIdsList::HandleSpaceKey() {
  const int row = GetSelectedRow();
  CTreeItem* item = GetTreeItem(row);
  if (item == nullptr) return true;
  // The focus column counts positions on screen; OrderToIndex gives the column's own number, which
  // stays right when columns have been moved.
  const int column = OrderToIndex(GetFocusColumn());
  CItemInfo::CONTROLTYPE type = CItemInfo::CT_EDIT;
  // Column 0 is the item's own text and has no sub-item, so it is ruled out before the minus one.
  if (column > 0 && item->GetData()->GetControlType(column - 1, &type) &&
      type == CItemInfo::CT_CHECKBOX) {
    item->GetData()->SetCheck(column, item->GetData()->GetCheck(column) != 0 ? 0 : 1);
  }
  Update(row);
  return true;
}

// Returns false only when the row does not exist. A cell that may not be edited still counts as
// handled: with system 5 a double click on the name returns true and opens nothing.
bool CIdsList::CellDoubleClicked(int row, int focusColumn) {
  if (GetTreeItem(row) == nullptr) return false;
  const int column = OrderToIndex(focusColumn);
  if (IsMultiNodeSystem(config_.iSystem) && column != kQvrPort) return true;
  switch (column) {
    case kName:
      EditLabel(row);
      break;
    case kAddress:
      EditIPCell(row, column);
      break;
    case kTrace:
      break;
    default:
      EditCell(row, column);
      break;
  }
  return true;
}

}  // namespace korvane::applet
