/*
 * Combo box items that pair a text with a 32-bit number, so callers select and read entries by
 * number instead of by position.
 */
#include "korvane/widgets/data_combo_box.h"

#include "korvane/widgets/string_table.h"

namespace korvane::widgets {

CDataComboBox::CDataComboBox(QWidget* parent) : QComboBox(parent) {}

int CDataComboBox::SelectByData(std::uint32_t data) {
  const int index = FindData(data);
  // Without a match the selection stays as it was and the caller gets -1.
  if (index >= 0) setCurrentIndex(index);
  return index;
}

int CDataComboBox::AddItem(unsigned stringId, std::uint32_t data) {
  return AddItem(LoadString(stringId), data);
}

int CDataComboBox::AddItem(const QString& text, std::uint32_t data) {
  int index = count();
  if (sorted_) {
    // Texts that compare equal are passed over, so a duplicate lands after its twin: "beta" added
    // to Alpha, Beta, Gamma gets index 2.
    index = 0;
    while (index < count() && itemText(index).compare(text, Qt::CaseInsensitive) <= 0) ++index;
  }
  // Adding selects nothing: Qt would select the first item of an empty list.
  const bool noneSelected = currentIndex() < 0;
  insertItem(index, text, QVariant::fromValue(data));
  if (noneSelected) setCurrentIndex(-1);
  return index;
}

int CDataComboBox::FindData(std::uint32_t data) const {
  for (int i = 0; i < count(); ++i) {
    if (itemData(i).value<std::uint32_t>() == data) return i;
  }
  return -1;
}

std::uint32_t CDataComboBox::GetSelectedData() const {
  const int index = currentIndex();
  return index >= 0 ? itemData(index).value<std::uint32_t>() : kNoData;
}

}  // namespace korvane::widgets
