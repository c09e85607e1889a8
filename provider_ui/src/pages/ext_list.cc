/*
 * Fills a grid with the store's stations, showing call number, name and a three-state ACD box, and
 * handles its deletions, space key and double clicks. SetupColumnsAndFill rebuilds columns and
 * rows; with stationFilter_ set, only that one station appears and less can be changed. Each row's
 * userData points at the station object in the store and StationOf leads back to it, so the
 * stations must outlive the rows.
 */
#include "korvane/provider_ui/ext_list.h"

#include <algorithm>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/line_list.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

using widgets::CItemInfo;
using widgets::CTreeItem;

constexpr std::int32_t kTrunk = 1;
constexpr std::uint32_t kAcdFlag = 2;
constexpr std::uint32_t kAcdSecondState = 4;
// The longest call number a station has, and the room column 0 keeps beside its text: the
// row image's place and the label's margins.
constexpr int kCallNumberDigits = 12;
constexpr int kCallNumberLabelRoom = 24;

// Control types are counted per sub-item, without the call number, so grid column 2 is sub-item 1.
// The type starts as CT_EDIT, which makes a column without a stored type count as no check column.
bool IsCheckColumn(const CItemInfo& info, int column) {
  CItemInfo::CONTROLTYPE type = CItemInfo::CT_EDIT;
  info.GetControlType(column - 1, &type);
  return type == CItemInfo::CT_CHECKBOX || type == CItemInfo::CT_CHECKBOX3;
}

}  // namespace

// The first flag wins over the second: flags 6 give state 1, flags 4 give 2 and flags 1 give 0.
int AcdStateOfFlags(std::uint32_t flags) {
  if ((flags & kAcdFlag) != 0) return 1;
  return (flags & kAcdSecondState) != 0 ? 2 : 0;
}

CExtList::CExtList(provider::CXeltReg& store, QWidget* parent)
    : PageGrid(kControlId, parent), store_(store) {}

void CExtList::SetupColumnsAndFill() {
  while (GetColumnCount() > 0) DeleteColumn(0);
  const int width = ColumnShare(1);
  // A fifth of the width, or what the longest call number needs in the grid's font.
  const int callNumberWidth =
      std::max(width / 5, fontMetrics().horizontalAdvance(QString(kCallNumberDigits, u'0')) +
                              kCallNumberLabelRoom);
  // With a width of 500 and digits 8 pixels wide, a fifth is 100 but twelve digits need 96 + 24 =
  // 120, so the column gets 120.
  InsertColumn(0, widgets::LoadString(IDS_COL_CALLNUMBER), widgets::LVCFMT_LEFT, callNumberWidth);
  InsertColumn(1, widgets::LoadString(IDS_COL_NAME), widgets::LVCFMT_LEFT, width / 4);
  InsertColumn(kAcdColumn, widgets::LoadString(IDS_COL_ACD), widgets::LVCFMT_LEFT, width / 7);
  // Redrawing stays off until all rows are in, so the grid is not painted once per row.
  SetRedraw(false);
  DeleteAllTreeItems();
  // Held to the end of the function, so the station array stays unchanged by other holders of this
  // lock while the rows are built.
  std::lock_guard lock(store_.m_csLock);
  for (int index = 0; index < static_cast<int>(store_.m_arrStations.size()); ++index) {
    // The filter is a position in m_arrStations, not a call number.
    if (stationFilter_ != kAllLines && index != stationFilter_) continue;
    provider::CStation& station = *store_.m_arrStations[static_cast<std::size_t>(index)];
    std::unique_ptr<CItemInfo> info = RowFor(station);
    info->userData = &station;
    InsertRootItem(std::move(info));
  }
  SetRedraw(true);
  Invalidate();
}

// The neutral line shows a fixed number and a text from the string table in place of its own id
// and name.
std::unique_ptr<CItemInfo> CExtList::RowFor(const provider::CStation& station) const {
  auto info = std::make_unique<CItemInfo>(GetNotifySink());
  if (station.IsNeutralLine()) {
    info->SetItemText(QString::fromUtf8(kNeutralLineNumber.data(), kNeutralLineNumber.size()));
    info->AddSubItemText(widgets::LoadString(IDS_NEUTRAL_LINE));
  } else {
    info->SetItemText(QString::fromStdString(station.m_strID));
    info->AddSubItemText(QString::fromStdString(station.m_strName));
  }
  // The empty text creates the sub-item that carries the ACD box.
  info->AddSubItemText({});
  // SetControlType counts sub-items but SetCheck counts grid columns, so only the first takes the
  // - 1.
  info->SetControlType(CItemInfo::CT_CHECKBOX3, kAcdColumn - 1);
  info->SetCheck(kAcdColumn, AcdStateOfFlags(station.m_dwFlag));
  return info;
}

provider::CStation* CExtList::StationOf(const CTreeItem* item) const {
  if (item == nullptr || item->GetData() == nullptr) return nullptr;
  return static_cast<provider::CStation*>(item->GetData()->userData);
}

// Refuses the neutral line and, in a filtered grid, every row. Otherwise the item is told of its
// deletion while it still exists, before true lets the deletion go on.
bool CExtList::CanDeleteItem(CTreeItem* item, int) {
  const provider::CStation* station = StationOf(item);
  if (station == nullptr || station->IsNeutralLine() || stationFilter_ != kAllLines) return false;
  item->GetData()->NotifyItemDeleted();
  return true;
}

// Returns true even when no box was changed, so the key counts as handled in each case.
bool CExtList::HandleSpaceKey() {
  const int row = GetSelectedRow();
  CTreeItem* item = GetTreeItem(row);
  const int column = GetFocusColumn();
  if (item == nullptr || item->GetData() == nullptr || !IsCheckColumn(*item->GetData(), column)) {
    return true;
  }
  CItemInfo& info = *item->GetData();
  CItemInfo::CONTROLTYPE type = CItemInfo::CT_EDIT;
  info.GetControlType(column - 1, &type);
  const int state = info.GetCheck(column);
  // A three-state box runs 0, 2, 1 and back to 0; a two-state box alternates between 0 and 1.
  const int next = state == 0 ? (type == CItemInfo::CT_CHECKBOX3 ? 2 : 1) : state == 1 ? 0 : 1;
  info.SetCheck(column, next);  // the sink may veto or change it
  RedrawItems(row, row);
  return true;
}

// Opens an editor for the call number or the name. False means the cell is fixed: systems 3 and 5,
// check boxes, the neutral line, the number in a filtered grid and the name of a trunk.
bool CExtList::CellDoubleClicked(int row, int focusColumn) {
  CTreeItem* item = GetTreeItem(row);
  const provider::CStation* station = StationOf(item);
  if (station == nullptr) return false;
  const bool multiNode = store_.m_iSystem == 3 || store_.m_iSystem == 5;
  // item and its data need no further test, since StationOf gives null without them.
  if (multiNode || IsCheckColumn(*item->GetData(), focusColumn) ||
      (focusColumn == 0 && stationFilter_ != kAllLines) || station->IsNeutralLine() ||
      (focusColumn == 1 && station->m_iType == kTrunk)) {
    return false;
  }
  if (focusColumn == 0) {
    EditLabel(row);
  } else {
    EditCell(row, focusColumn);
  }
  return true;
}

}  // namespace korvane::provider_ui
