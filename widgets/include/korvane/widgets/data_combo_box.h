// CDataComboBox: a combo box whose items each carry a 32-bit number. Its list is sorted
// when SetSorted says so (the list's sorted style): texts then go in their place, ignoring
// letter case, after items of equal text; otherwise they are appended. Adding an item
// selects nothing.
// User-interface thread only.
#pragma once

#include <QComboBox>
#include <cstdint>

namespace korvane::widgets {

class CDataComboBox : public QComboBox {
 public:
  // What GetSelectedData gives when nothing is selected (-1 as a 32-bit value).
  static constexpr std::uint32_t kNoData = 0xFFFFFFFF;

  explicit CDataComboBox(QWidget* parent = nullptr);

  void SetSorted(bool sorted) { sorted_ = sorted; }
  bool IsSorted() const { return sorted_; }

  // Selects the first item with that number: its index, or -1 with the selection kept.
  virtual int SelectByData(std::uint32_t data);
  // Adds the text of that number in the module's string table, as below.
  virtual int AddItem(unsigned stringId, std::uint32_t data);
  // Adds the text with its number; the new item's index.
  virtual int AddItem(const QString& text, std::uint32_t data);

  // The first item, from 0, with that number; -1 when none.
  int FindData(std::uint32_t data) const;
  std::uint32_t GetSelectedData() const;

 private:
  bool sorted_ = false;
};

}  // namespace korvane::widgets
