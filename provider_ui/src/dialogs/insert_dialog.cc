/*
 * Shares OK and Apply handling among entry dialogs: both call AddEntry, but only OK closes the
 * dialog.
 */
#include "korvane/provider_ui/insert_dialog.h"

#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/language.h"

namespace korvane::provider_ui {

InsertDialog::InsertDialog(QWidget* parent) : Dialog(parent) {}

QDialogButtonBox* InsertDialog::MakeButtons() {
  QDialogButtonBox* buttons = widgets::OkCancelButtons(*this);
  QPushButton* apply =
      widgets::AddButton(*buttons, kApplyId, widgets::UiText("&Apply", "&Übernehmen"));
  connect(apply, &QPushButton::clicked, this, [this] { AddEntry(); });
  return buttons;
}

void InsertDialog::OnOK() {
  // When AddEntry returns false, the dialog stays open with its input.
  if (AddEntry()) EndDialog(widgets::IDOK);
}

}  // namespace korvane::provider_ui
