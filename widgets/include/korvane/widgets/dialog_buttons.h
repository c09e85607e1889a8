// The button rows of small dialogs: OK (IDOK, the default button) and Cancel (IDCANCEL) in
// the user-interface language, and further buttons with their ids.
#pragma once

#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

namespace korvane::widgets {

// A button row with OK and Cancel, owned by the dialog.
QDialogButtonBox* OkCancelButtons(QWidget& dialog);
// Adds a button with that id and text to the row; the button.
QPushButton* AddButton(QDialogButtonBox& buttons, int id, const QString& text,
                       QDialogButtonBox::ButtonRole role = QDialogButtonBox::ActionRole);

}  // namespace korvane::widgets
