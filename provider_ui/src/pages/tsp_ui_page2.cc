/*
 * Shows the store's line devices in an editable grid and keeps rows and CStation entries in step.
 * A row's userData points at its entry, and the grid reports edits and deletions through
 * ItemDataChanged, ValidateSubItem and ItemDeleted, which change that entry or take it out of the
 * store. New lines arrive as window messages, while an import replaces the old lines and refills
 * the grid. While filling_ is set, the two edit callbacks return at once, so rows made by code do
 * not count as user edits.
 */
#include "korvane/provider_ui/tsp_ui_page2.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/dlg_add_lines.h"
#include "korvane/provider_ui/dlg_lines.h"
#include "korvane/provider_ui/dlg_sep.h"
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

// The bit that a checked ACD box stands for, both in m_dwFlag and in what Flags returns.
constexpr std::uint32_t kAcdFlag = 2;
// Clearing the box takes both bits away: flags of 7 become 7 & ~6 = 1.
constexpr std::uint32_t kAcdFlags = 2 | 4;
// A length, not a value: 12 characters pass, 13 are refused.
constexpr int kMaxCallNumber = 12;

}  // namespace

CTspUiPage2::CTspUiPage2(CSettings& settings)
    : PropertyPage(UiText("Linedevices", "Linedevices")), settings_(settings) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new PageGroupBox("Linedevices", this);
  auto* groupLayout = new QVBoxLayout(group);
  grid_ = new CExtList(settings_.Store(), group);
  groupLayout->addWidget(grid_);
  auto* row = new QHBoxLayout;
  // The order counts: buttons_ is filled by position, and the connections below and OnSetActive
  // use 0 to 3 for Add, Delete, Import and Export. A button put in between shifts those indexes.
  const struct {
    int id;
    QString text;
  } buttons[] = {{kAddId, UiText("&Add", "&Hinzufügen")},
                 {kDeleteId, UiText("&Delete", "&Löschen")},
                 {kImportId, "Linedevices &Import"},
                 {kExportId, "Linedevices &Export"}};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    buttons_[i] = widgets::SetControlId(new QPushButton(buttons[i].text, group), buttons[i].id);
    row->addWidget(buttons_[i]);
  }
  row->addStretch();
  countLabel_ = widgets::SetControlId(
      new QLabel(UiText("No. of Linedevices:", "Anzahl Linedevices:"), group), kCountLabelId);
  count_ = widgets::SetControlId(new QLabel(group), kCountId);
  row->addWidget(countLabel_);
  row->addWidget(count_);
  groupLayout->addLayout(row);
  layout->addWidget(group);
  connect(buttons_[0], &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { OnImport(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { OnExport(); });
}

// The grid is a child widget, so the QWidget base destructor deletes it after this class's own
// part is gone. Without a sink it can no longer call back into a half-destroyed page.
CTspUiPage2::~CTspUiPage2() { grid_->ClearNotifySink(); }

bool CTspUiPage2::OnInitDialog() {
  PropertyPage::OnInitDialog();
  // A preselected station narrows the page to that one line: nothing can be added, deleted or
  // transferred, and a count would say nothing. The filter has to be set before the grid is filled
  // below.
  if (preselected_ != CExtList::kAllLines) {
    for (QPushButton* button : buttons_) button->setEnabled(false);
    countLabel_->hide();
    count_->hide();
    grid_->SetStationFilter(preselected_);
  }
  grid_->SetNotifySink(this);
  grid_->SetupColumnsAndFill();
  Sort(SortKey::CallNumber);
  UpdateCount();
  // From here on grid callbacks are taken as user edits. Cleared before the fill and the sort, the
  // flag would let their callbacks mark the settings as modified.
  filling_ = false;
  return true;
}

bool CTspUiPage2::OnSetActive() {
  const std::int32_t system = settings_.Store().m_iSystem;
  // Worked out at each activation, so a changed m_iSystem takes effect the next time the page is
  // shown. System 2 with all lines gives true; system 3, or a preselected station, gives false.
  const bool files = system != 3 && system != 5 && preselected_ == CExtList::kAllLines;
  buttons_[2]->setEnabled(files);
  buttons_[3]->setEnabled(files);
  Sort(SortKey::CallNumber);
  return PropertyPage::OnSetActive();
}

// TakePayload hands the message's data over to this page. The page's own messages return true even
// when no payload came with them, so the base class does not see them.
bool CTspUiPage2::PreTranslateMessage(widgets::WindowMessageEvent& message) {
  switch (message.message()) {
    case widgets::WM_INSERT_LINE:
      if (auto entry = message.TakePayload<provider::CStation>()) OnInsertLine(std::move(entry));
      return true;
    case widgets::WM_INSERT_LINES:
      if (auto entries = message.TakePayload<StationEntries>()) OnInsertLines(std::move(*entries));
      return true;
    case widgets::WM_GRID_COLUMNCLICK:
      if (auto click = message.TakePayload<widgets::NMLISTVIEW>()) {
        if (click->iSubItem == 0) Sort(SortKey::CallNumber);
        if (click->iSubItem == 1) Sort(SortKey::Name);
        if (click->iSubItem == CExtList::kAcdColumn) Sort(SortKey::Acd);
      }
      return true;
    default:
      return PropertyPage::PreTranslateMessage(message);
  }
}

void CTspUiPage2::OnAdd() {
  const std::int32_t system = settings_.Store().m_iSystem;
  // Systems 3 and 5 choose from a dialog that works on the store; the others get a dialog for
  // entering lines. Both have this page as target window, where PreTranslateMessage turns incoming
  // entries into rows.
  if (system == 3 || system == 5) {
    grid_->SetRedraw(false);
    CDlgAddLines dialog(settings_.Store(), this);
    dialog.SetTargetWindow(this);
    dialog.DoModal();
    grid_->SetRedraw(true);
    grid_->Invalidate();
  } else {
    CDlgLines dialog(this);
    dialog.SetTargetWindow(this);
    dialog.DoModal();
  }
}

// The entry must not be null, which PreTranslateMessage has checked. The null second argument
// below means that no row is left out of the search, as a new line has no row of its own yet.
void CTspUiPage2::OnInsertLine(std::unique_ptr<provider::CStation> entry) {
  if (RowHasCallNumber(QString::fromStdString(entry->m_strID), nullptr)) {
    Say(IDS_LINE_EXISTS);
    return;  // the entry is freed
  }
  AddStationRow(std::move(entry));
  grid_->EnsureVisible(grid_->GetItemCount() - 1, false);
  MarkModified();
  UpdateCount();
}

void CTspUiPage2::OnInsertLines(std::vector<std::unique_ptr<provider::CStation>> entries) {
  for (auto& entry : entries) {
    // Null entries are skipped. Scrolling, marking and counting wait until after the loop, so they
    // run once per batch.
    if (entry != nullptr) AddStationRow(std::move(entry));
  }
  grid_->EnsureVisible(grid_->GetItemCount() - 1, false);
  MarkModified();
  UpdateCount();
}

// Makes the row from the entry, then gives the entry to the store and the row to the grid. The old
// value of filling_ is put back at the end, so a call during a longer fill does not end that fill
// early.
void CTspUiPage2::AddStationRow(std::unique_ptr<provider::CStation> entry) {
  const bool wasFilling = filling_;
  filling_ = true;
  std::unique_ptr<CItemInfo> info = grid_->RowFor(*entry);
  entry->m_bChanged = 1;
  // The row keeps a plain pointer and does not own the entry. It has to be taken here, because
  // entry is empty after the move in the next statement.
  info->userData = entry.get();
  settings_.Store().AddStationEntry(std::move(entry));
  grid_->InsertRootItem(std::move(info));
  filling_ = wasFilling;
}

void CTspUiPage2::OnDelete() { DeleteRows(true); }

void CTspUiPage2::DeleteRows(bool onlySelected) {
  grid_->SetRedraw(false);
  if (onlySelected) {
    // The selection is asked for again after each step, because a deletion shifts the rows behind
    // it. The loop ends when nothing is selected any more.
    for (int row = grid_->GetSelectedRow(); row != -1; row = grid_->GetSelectedRow()) {
      CTreeItem* item = grid_->GetTreeItem(row);
      const provider::CStation* station = grid_->StationOf(item);
      if (station == nullptr || station->IsNeutralLine()) {
        // A line that must stay is deselected instead. Still selected, it would be returned by
        // GetSelectedRow again and the loop would never end.
        grid_->SetItemState(row, 0, widgets::LVIS_SELECTED);
        continue;
      }
      item->GetData()->NotifyItemDeleted();
      grid_->DeleteTreeItem(item, row);
    }
  } else {
    // Runs from the last row up, so a deletion moves only rows already visited. With rows 0 to 4,
    // deleting row 3 leaves 2, 1 and 0 in place.
    for (int row = grid_->GetItemCount() - 1; row >= 0; --row) {
      CTreeItem* item = grid_->GetTreeItem(row);
      const provider::CStation* station = grid_->StationOf(item);
      if (station == nullptr || station->IsNeutralLine()) continue;
      item->GetData()->NotifyItemDeleted();
      grid_->DeleteTreeItem(item, row);
    }
  }
  grid_->SetRedraw(true);
  grid_->Invalidate();
}

void CTspUiPage2::OnImport() {
  std::string path;
  if (!CGenFuncs::PromptImportFile(&path, this)) return;
  CDlgSep separator(this);
  if (separator.DoModal() != widgets::IDOK) return;
  filling_ = true;
  int line = 0;
  // The old lines go only when the file was read: a missing or faulty one changes nothing.
  const int result = importLines(settings_, path, separator.m_cSeparator, &line);
  // Removal goes by the entry each old row points at, not by call number, so a newly read line
  // with the same number as an old one is not mistaken for it.
  if (result >= 0) DeleteRows(false);
  CGenFuncs::ShowImportResult(path, result, line);
  if (result > 0) {
    grid_->SetupColumnsAndFill();
    Sort(SortKey::CallNumber);
    MarkModified();
    UpdateCount();
  }
  filling_ = false;
}

void CTspUiPage2::OnExport() {
  std::string path;
  if (!CGenFuncs::PromptExportFile(&path, this)) return;
  CDlgSep separator(this);
  if (separator.DoModal() != widgets::IDOK) return;
  // The page passes itself along; RowCount, CallNumber, Name and Flags answer from the grid, in
  // its current sort order.
  CGenFuncs::ShowExportResult(path, exportLines(settings_, path, separator.m_cSeparator, *this));
}

// Neutral lines stay on top under every key, and two of them count as equal. For the rest, the
// call number decides whenever names or ACD states are equal.
void CTspUiPage2::Sort(SortKey key) {
  CExtList& grid = *grid_;
  grid.SortItems([&grid, key](const CTreeItem* a, const CTreeItem* b) {
    const provider::CStation* first = grid.StationOf(a);
    const provider::CStation* second = grid.StationOf(b);
    const bool firstNeutral = first != nullptr && first->IsNeutralLine();
    const bool secondNeutral = second != nullptr && second->IsNeutralLine();
    if (firstNeutral || secondNeutral)
      return firstNeutral == secondNeutral ? 0 : firstNeutral ? -1 : 1;
    const CItemInfo& x = *a->GetData();
    const CItemInfo& y = *b->GetData();
    const int byNumber =
        CompareNumbers(LeadingNumber(x.GetItemText()), LeadingNumber(y.GetItemText()));
    if (key == SortKey::Name) {
      // Subitem 0 is the column after the item text, hence grid column 1. The comparison is by
      // UTF-8 bytes and so case-sensitive: "Zoe" comes before "adam".
      const std::string nameX = x.GetSubItemText(0).toStdString();
      const std::string nameY = y.GetSubItemText(0).toStdString();
      if (nameX != nameY) return nameX < nameY ? -1 : 1;
    }
    if (key == SortKey::Acd) {
      const int stateX = x.GetCheck(CExtList::kAcdColumn);
      const int stateY = y.GetCheck(CExtList::kAcdColumn);
      if (stateX != stateY) return stateX > stateY ? -1 : 1;  // the higher state first
    }
    return byNumber;
  });
}

// One row is always left out of the number shown. With 5 rows it shows 4; while one of those 5 is
// being deleted it shows 3, which is also what the remaining 4 rows give afterwards.
void CTspUiPage2::UpdateCount(bool deleting) {
  // While a row is deleted it is still in the grid.
  count_->setText(QString::number(grid_->GetItemCount() - (deleting ? 2 : 1)));
}

void CTspUiPage2::MarkModified() {
  settings_.m_bModified = 1;
  SetModified(true);
}

// Compares the exact text, so "012" and "12" are different numbers. The row given as except is
// skipped, otherwise an edited row would find itself.
bool CTspUiPage2::RowHasCallNumber(const QString& callNumber, const CItemInfo* except) const {
  for (int row = 0; row < grid_->GetItemCount(); ++row) {
    const CTreeItem* item = grid_->GetTreeItem(row);
    if (item == nullptr || item->GetData() == except) continue;
    if (item->GetData()->GetItemText() == callNumber) return true;
  }
  return false;
}

// The value replaces "%d" in the loaded text; a text without that mark is shown as it is.
void CTspUiPage2::Say(unsigned stringId, int value) const {
  QString text = widgets::LoadString(stringId);
  text.replace("%d", QString::number(value));
  widgets::AppMessageBox(text);
}

int CTspUiPage2::RowCount() const { return grid_->GetItemCount(); }

std::string CTspUiPage2::CallNumber(int row) const {
  const CTreeItem* item = grid_->GetTreeItem(row);
  return item != nullptr ? item->GetData()->GetItemText().toStdString() : std::string();
}

std::string CTspUiPage2::Name(int row) const {
  const CTreeItem* item = grid_->GetTreeItem(row);
  return item != nullptr ? item->GetData()->GetSubItemText(0).toStdString() : std::string();
}

// Any state other than clear counts as set, so the result is 2 or 0. A row without an item gives
// 0.
std::uint32_t CTspUiPage2::Flags(int row) const {
  const CTreeItem* item = grid_->GetTreeItem(row);
  return item != nullptr && item->GetData()->GetCheck(CExtList::kAcdColumn) != 0 ? kAcdFlag : 0;
}

// Runs while a cell changes; newState can be corrected through the pointer before the grid uses
// it.
bool CTspUiPage2::ItemDataChanged(CItemInfo* item, int column, int* newState) {
  if (filling_) return true;
  auto* station = static_cast<provider::CStation*>(item->userData);
  if (column == CExtList::kAcdColumn) {
    if (*newState == 2) *newState = 1;  // the user toggles between clear and checked only
    if (station != nullptr) {
      // Clear removes both ACD bits, while checked adds only bit 2 and leaves bit 4 as it was.
      if (*newState == 0) station->m_dwFlag &= ~kAcdFlags;
      if (*newState == 1) station->m_dwFlag |= kAcdFlag;
    }
  }
  if (station != nullptr) station->m_bChanged = 1;
  MarkModified();
  UpdateCount();
  return true;
}

// Checks the whole row, whichever column was edited, and copies it into the station only when all
// checks pass. Several messages can appear for one edit, since a failed check does not stop the
// next.
bool CTspUiPage2::ValidateSubItem(CItemInfo* item, int) {
  if (filling_) return true;
  bool valid = true;
  const QString callNumber = item->GetItemText();
  const QString name = item->GetSubItemText(0);
  if (grid_->GetItemCount() > 0) {
    const std::string number = callNumber.toStdString();
    if (!CGenFuncs::IsDialString(number)) {
      Say(IDS_CALLNUMBER_CHARS);
      valid = false;
    }
    if (number.empty()) {
      Say(IDS_CALLNUMBER_EMPTY);
      valid = false;
    }
    if (number.size() > kMaxCallNumber) {
      Say(IDS_CALLNUMBER_TOO_LONG, kMaxCallNumber);
      valid = false;
    }
    if (name.isEmpty()) {
      Say(IDS_NAME_EMPTY);
      valid = false;
    }
    // Searched only for a number that passed the other checks, so a malformed one does not bring
    // up a second, misleading message.
    if (valid && RowHasCallNumber(callNumber, item)) {
      Say(IDS_LINE_EXISTS);
      valid = false;
    }
  }
  if (valid) {
    if (auto* station = static_cast<provider::CStation*>(item->userData)) {
      station->m_bChanged = 1;
      station->m_dwFlag = item->GetCheck(CExtList::kAcdColumn) != 0 ? kAcdFlag : 0;
      station->m_strID = callNumber.toStdString();
      station->m_strName = name.toStdString();
    }
  }
  MarkModified();
  return valid;
}

void CTspUiPage2::ItemDeleted(CItemInfo* item) {
  // The row's own entry: of two stations with one call number, this one.
  if (auto* station = static_cast<provider::CStation*>(item->userData)) {
    provider::CXeltReg& store = settings_.Store();
    // The index is looked up at the moment of removal, because earlier removals may have shifted
    // it. It is negative when the store does not hold the entry, and then there is nothing to
    // remove.
    const int index = store.GetStationIndex(station);
    if (index >= 0) store.RemoveStation(index);
  }
  UpdateCount(true);
  MarkModified();
}

}  // namespace korvane::provider_ui
