#include "korvane/widgets/dialog_buttons.h"

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/language.h"

namespace korvane::widgets {

QDialogButtonBox* OkCancelButtons(QWidget& dialog) {
  auto* buttons = new QDialogButtonBox(&dialog);
  AddButton(*buttons, IDOK, UiText("OK", "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  AddButton(*buttons, IDCANCEL, UiText("Cancel", "Abbrechen"), QDialogButtonBox::RejectRole);
  return buttons;
}

QPushButton* AddButton(QDialogButtonBox& buttons, int id, const QString& text,
                       QDialogButtonBox::ButtonRole role) {
  auto* button = SetControlId(new QPushButton(text, &buttons), id);
  // The dialog's own handlers run on a click, not the box's accept and reject.
  buttons.addButton(button, role);
  return button;
}

}  // namespace korvane::widgets
