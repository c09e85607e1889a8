/*
 * Asks for a new password twice and ends with OK only when both inputs agree. The accepted text
 * stays in the dialog's members; nothing is stored from here.
 */
#include "korvane/provider_ui/dlg_change_pwd.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

QLineEdit* PasswordEdit(QWidget* parent, int id) {
  auto* edit = widgets::SetControlId(new QLineEdit(parent), id);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

}  // namespace

using widgets::UiText;

CDlgChangePwd::CDlgChangePwd(QWidget* parent) : Dialog(parent) {
  setWindowTitle(UiText("Change password", "Kennwort ändern"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(UiText("New password:", "Neues Kennwort:"), PasswordEdit(this, kNewPasswordId));
  form->addRow(UiText("Password confirmation:", "Kennwortbestätigung:"),
               PasswordEdit(this, kConfirmationId));
  layout->addLayout(form);
  layout->addWidget(widgets::OkCancelButtons(*this));
  widgets::SetDialogUnitSize(*this, 187, 87);
}

void CDlgChangePwd::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kNewPasswordId, m_strNewPassword);
  widgets::ExchangeText(dx, kConfirmationId, m_strConfirmation);
}

void CDlgChangePwd::OnOK() {
  // Copies the fields into the members, so the comparison must come after it. If the exchange
  // fails, the dialog stays open.
  if (!UpdateData(true)) return;
  // The comparison is exact, so a difference in upper and lower case alone is enough to refuse.
  if (m_strNewPassword != m_strConfirmation) {
    widgets::AppMessageBox(widgets::LoadString(IDS_PASSWORDS_DIFFER));
    // The dialog stays open and the fields are not cleared, so the user can correct either one.
    return;
  }
  EndDialog(widgets::IDOK);
}

}  // namespace korvane::provider_ui
