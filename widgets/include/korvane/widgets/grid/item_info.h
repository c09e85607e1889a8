// CItemInfo: the data of one grid row (its texts, the kind of each cell, check states,
// colours, combo lists and the owner's record), and CItemInfoNotifySink, through which the
// row's owner sees and may refuse every change.
//
// Keep the two keyings apart: check states are keyed by list column (1 = the first
// sub-item column); control types, cell colours, combo lists and sub-item texts are keyed by
// sub-item index (list column - 1). User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace korvane::widgets {

// A colour as the system stores it: 0x00BBGGRR.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// No colour of its own (-1).
inline constexpr COLORREF kNoColor = 0xFFFFFFFF;

class CItemInfo;

// The owner's view of its rows. Every operation has a default that accepts.
class CItemInfoNotifySink {
 public:
  virtual ~CItemInfoNotifySink() = default;
  // A check-box cell of that list column is about to take *newState; false refuses, and
  // the sink may rewrite *newState.
  virtual bool ItemDataChanged(CItemInfo* item, int column, int* newState);
  // A text was stored (subItem -1 for the item text) or, from AddSubItemText, is about to be
  // appended at index subItem; false restores the previous text or refuses the append.
  virtual bool ValidateSubItem(CItemInfo* item, int subItem);
  // The owner is about to delete the row (NotifyItemDeleted).
  virtual void ItemDeleted(CItemInfo* item);
};

class CItemInfo {
 public:
  enum CONTROLTYPE {
    CT_EDIT = 0,       // text, edited with the text editor; also a column without a type
    CT_COMBOBOX = 1,   // a drop-down button is painted in it on selected rows
    CT_CHECKBOX = 4,   // check box, states 0 and 1
    CT_CHECKBOX3 = 5,  // check box with a grey third state 2
    CT_IPADDRESS = 6,  // IP address, edited with the IP-address editor
  };

  // The sink is not owned and may be none.
  explicit CItemInfo(CItemInfoNotifySink* sink = nullptr) : sink_(sink) {}
  virtual ~CItemInfo() = default;
  CItemInfo(const CItemInfo&) = delete;
  CItemInfo& operator=(const CItemInfo&) = delete;

  // Stores the text; a sink refusing it through ValidateSubItem(this, -1) gets the old one
  // back.
  void SetItemText(const QString& text);
  const QString& GetItemText() const { return itemText_; }

  // Appends a sub-item text unless the sink refuses ValidateSubItem(this, current count).
  void AddSubItemText(const QString& text);
  // Stores the text at that index, growing the texts as needed; a refusing sink gets the old
  // text (empty beyond the former end) back. Nothing for a negative index.
  void SetSubItemText(int subItem, const QString& text);
  // The text, "" beyond the last one.
  QString GetSubItemText(int subItem) const;
  int GetSubItemCount() const { return static_cast<int>(subItemTexts_.size()); }

  void SetControlType(CONTROLTYPE type, int subItem) { controlTypes_[subItem] = type; }
  // False, with CT_EDIT, when that sub-item has no type.
  bool GetControlType(int subItem, CONTROLTYPE* type) const;

  // Only for a check-box column (the type of sub-item column - 1); false otherwise, and
  // nothing stored. Without a sink the state is stored and the answer is false; with one,
  // ItemDataChanged decides: true stores the state as the sink left it.
  bool SetCheck(int column, int state);
  // 0 when no state was stored.
  int GetCheck(int column) const;

  // Mirrors the list's own check box of the row.
  void SetRowCheck(int check) { rowCheck_ = check; }
  int GetRowCheck() const { return rowCheck_; }

  COLORREF GetRowColor() const { return rowColor; }
  // kNoColor when the cell has no colour.
  COLORREF GetCellColor(int subItem) const;

  // The choices of a combo-box cell, owned by the row data; none when not set.
  void SetComboList(int subItem, std::unique_ptr<QStringList> list);
  QStringList* GetComboList(int subItem) const;

  // Tells the sink, if any, that the owner is about to delete the row.
  void NotifyItemDeleted();

  void SetNotifySink(CItemInfoNotifySink* sink) { sink_ = sink; }
  CItemInfoNotifySink* GetNotifySink() const { return sink_; }

  // The owner's record for this row (a line-device entry, a node entry, a client entry);
  // not owned.
  void* userData = nullptr;
  // Backgrounds that owners write directly: of single cells by sub-item index, and of
  // column 0 from the start of its text to the label's right edge.
  std::map<int, COLORREF> cellColors;
  COLORREF rowColor = kNoColor;

 private:
  std::map<int, CONTROLTYPE> controlTypes_;
  std::map<int, std::unique_ptr<QStringList>> comboLists_;
  std::map<int, int> checkStates_;
  QString itemText_;
  std::vector<QString> subItemTexts_;
  int rowCheck_ = 0;
  CItemInfoNotifySink* sink_;
};

}  // namespace korvane::widgets
