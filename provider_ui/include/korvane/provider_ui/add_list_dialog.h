// The frame of the two add dialogs: a list of entries the user picks from (several rows
// selectable, whole rows), Insert (2049), Select all (2051) and Close (2050). Each row owns
// its entry until the derived dialog posts it or the row is deleted; every way of closing
// (Close, Enter, Escape, the window's close box) frees what is left. The owner's target
// window receives the posts while the dialog is open.
// User-interface thread only.
#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "korvane/widgets/dialog.h"

namespace korvane::provider_ui {

// A list row that owns one entry of type T.
template <class T>
class EntryItem : public QTreeWidgetItem {
 public:
  EntryItem(const QStringList& texts, std::unique_ptr<T> entry)
      : QTreeWidgetItem(texts), entry_(std::move(entry)) {}

  const T& entry() const { return *entry_; }
  std::unique_ptr<T> TakeEntry() { return std::move(entry_); }

 private:
  std::unique_ptr<T> entry_;
};

class AddListDialog : public widgets::Dialog {
 public:
  static constexpr int kInsertId = 2049;
  static constexpr int kCloseId = 2050;
  static constexpr int kSelectAllId = 2051;

  void SetTargetWindow(QObject* target) { target_ = target; }
  QTreeWidget& List() const { return *list_; }

  void OnSelectAll();
  void OnCloseList();

 protected:
  // listId: the list's resource id; prompt: the text above it.
  AddListDialog(QWidget* parent, int listId, const QString& prompt);

  // Posts the selected rows' entries and deletes their rows.
  virtual void OnInsert() = 0;
  void OnOK() override;
  void OnCancel() override;
  void keyPressEvent(QKeyEvent* event) override;

  // The column titles, each an equal share of the list's width.
  void SetColumns(const QStringList& titles);
  // The selected rows, from the start of the list.
  std::vector<QTreeWidgetItem*> SelectedRows() const;
  QObject* Target() const { return target_.data(); }

 private:
  // Deletes every row with its entry.
  void FreeEntries();

  QTreeWidget* list_;
  QPointer<QObject> target_;
};

}  // namespace korvane::provider_ui
