/*
 * Holds the data of one grid item: texts, control types, check states, cell colours and combo
 * lists. Changes to texts and check states are put to the sink, if there is one, which can refuse
 * them; the sink's default methods accept. Sub-items count from 0, while check states are keyed by
 * column, one higher.
 */
#include "korvane/widgets/grid/item_info.h"

#include <utility>

namespace korvane::widgets {

bool CItemInfoNotifySink::ItemDataChanged(CItemInfo*, int, int*) { return true; }
bool CItemInfoNotifySink::ValidateSubItem(CItemInfo*, int) { return true; }
void CItemInfoNotifySink::ItemDeleted(CItemInfo*) {}

void CItemInfo::SetItemText(const QString& text) {
  // Stored before the sink is asked, so it can read the new text from the item; a refusal puts the
  // old one back.
  QString previous = std::exchange(itemText_, text);
  if (sink_ != nullptr && !sink_->ValidateSubItem(this, -1)) itemText_ = std::move(previous);
}

void CItemInfo::AddSubItemText(const QString& text) {
  // Here the sink is asked first and finds no text yet at the index it is given.
  if (sink_ != nullptr && !sink_->ValidateSubItem(this, GetSubItemCount())) return;
  subItemTexts_.push_back(text);
}

void CItemInfo::SetSubItemText(int subItem, const QString& text) {
  if (subItem < 0) return;
  const auto index = static_cast<std::size_t>(subItem);
  // Sub-items skipped over get empty texts.
  if (index >= subItemTexts_.size()) subItemTexts_.resize(index + 1);
  QString previous = std::exchange(subItemTexts_[index], text);
  if (sink_ != nullptr && !sink_->ValidateSubItem(this, subItem)) {
    subItemTexts_[index] = std::move(previous);
  }
}

QString CItemInfo::GetSubItemText(int subItem) const {
  if (subItem < 0 || subItem >= GetSubItemCount()) return {};
  return subItemTexts_[static_cast<std::size_t>(subItem)];
}

bool CItemInfo::GetControlType(int subItem, CONTROLTYPE* type) const {
  const auto found = controlTypes_.find(subItem);
  *type = found != controlTypes_.end() ? found->second : CT_EDIT;
  return found != controlTypes_.end();
}

bool CItemInfo::SetCheck(int column, int state) {
  CONTROLTYPE type;
  GetControlType(column - 1, &type);
  if (type != CT_CHECKBOX && type != CT_CHECKBOX3) return false;
  if (sink_ == nullptr) {
    checkStates_[column] = state;
    return false;
  }
  // The sink may change state through the pointer, and the changed value is stored. True means
  // that a sink accepted; without a sink the state is stored but the result is false.
  if (!sink_->ItemDataChanged(this, column, &state)) return false;
  checkStates_[column] = state;
  return true;
}

int CItemInfo::GetCheck(int column) const {
  const auto found = checkStates_.find(column);
  return found != checkStates_.end() ? found->second : 0;
}

COLORREF CItemInfo::GetCellColor(int subItem) const {
  const auto found = cellColors.find(subItem);
  return found != cellColors.end() ? found->second : kNoColor;
}

void CItemInfo::SetComboList(int subItem, std::unique_ptr<QStringList> list) {
  if (list == nullptr) {
    comboLists_.erase(subItem);
  } else {
    comboLists_[subItem] = std::move(list);
  }
}

QStringList* CItemInfo::GetComboList(int subItem) const {
  const auto found = comboLists_.find(subItem);
  return found != comboLists_.end() ? found->second.get() : nullptr;
}

void CItemInfo::NotifyItemDeleted() {
  if (sink_ != nullptr) sink_->ItemDeleted(this);
}

}  // namespace korvane::widgets
