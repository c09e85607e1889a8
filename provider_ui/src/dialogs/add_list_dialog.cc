/*
 * Forms the common frame of dialogs that offer a list with several columns and the buttons Insert,
 * Select all and Close. A derived dialog sets the columns, fills the list and handles the
 * insertion, for which it can fetch the selected rows. Close, OK and Cancel each empty the list
 * before they end the dialog.
 */
#include "korvane/provider_ui/add_list_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/language.h"

namespace korvane::provider_ui {
namespace {

// The height of a dialog frame, which the column widths leave out.
constexpr int kDialogFrameHeight = 3;

}  // namespace

AddListDialog::AddListDialog(QWidget* parent, int listId, const QString& prompt) : Dialog(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(prompt, this));
  list_ = widgets::SetControlId(new QTreeWidget(this), listId);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->header()->setSectionsMovable(false);
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(this);
  using widgets::UiText;
  connect(widgets::AddButton(*buttons, kInsertId, UiText("&Insert", "&Hinzufügen")),
          &QPushButton::clicked, this, [this] { OnInsert(); });
  connect(widgets::AddButton(*buttons, kSelectAllId, UiText("&Select all", "&Alle auswählen")),
          &QPushButton::clicked, this, [this] { OnSelectAll(); });
  connect(widgets::AddButton(*buttons, kCloseId, UiText("Close", "Schließen")),
          &QPushButton::clicked, this, [this] { OnCloseList(); });
  layout->addWidget(buttons);
}

void AddListDialog::SetColumns(const QStringList& titles) {
  list_->setColumnCount(static_cast<int>(titles.size()));
  list_->setHeaderLabels(titles);
  // Runs the pending layout now; otherwise the list could still have its width from before the
  // layout, and the columns are measured from that.
  if (QLayout* own = layout()) own->activate();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  // Shares the width beside the scroll bar equally and rounds down: a list of 420 pixels with a
  // bar of 16 gives (420 - 16 - 3) / 3 = 133 for three columns. The lower bound of 1 avoids a
  // division by zero when there are no titles.
  const int width =
      (list_->width() - scrollBar - kDialogFrameHeight) / std::max<int>(1, titles.size());
  for (int column = 0; column < titles.size(); ++column) list_->setColumnWidth(column, width);
}

// Walks the rows by index, so the result follows the displayed order and not the order of
// selection. The list still owns the items.
std::vector<QTreeWidgetItem*> AddListDialog::SelectedRows() const {
  std::vector<QTreeWidgetItem*> rows;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item->isSelected()) rows.push_back(item);
  }
  return rows;
}

void AddListDialog::OnSelectAll() {
  list_->selectAll();
  list_->setFocus();
}

void AddListDialog::FreeEntries() {
  list_->setUpdatesEnabled(false);
  // Deletes the row items, so pointers from SelectedRows must not be used afterwards.
  list_->clear();
  list_->setUpdatesEnabled(true);
}

void AddListDialog::OnCloseList() {
  FreeEntries();
  EndDialog(0);
}

void AddListDialog::OnOK() {
  FreeEntries();
  EndDialog(widgets::IDOK);
}

void AddListDialog::OnCancel() {
  FreeEntries();
  EndDialog(widgets::IDCANCEL);
}

void AddListDialog::keyPressEvent(QKeyEvent* event) {
  // Enter outside the buttons is the dialog's OK, as there is no OK button to press.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  Dialog::keyPressEvent(event);
}

}  // namespace korvane::provider_ui
