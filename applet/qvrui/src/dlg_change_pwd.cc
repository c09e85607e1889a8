#include "korvane/applet/dlg_change_pwd.h"

#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "korvane/applet/applet_strings.h"
#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::applet {

using widgets::SetControlId;

CDlgChangePwd::CDlgChangePwd(QWidget* parent)
    : Dialog(parent),
      password_(SetControlId(new QLineEdit, kPassword)),
      confirmation_(SetControlId(new QLineEdit, kConfirmation)),
      user_(SetControlId(new QLineEdit, kUser)) {
  SetControlId(this, kIdd);
  setWindowTitle(
      widgets::UiText("Change CSTA3 password and user", "CSTA3 -Kennwort und -Benutzer ändern"));
  password_->setEchoMode(QLineEdit::Password);
  confirmation_->setEchoMode(QLineEdit::Password);
  auto* form = new QFormLayout;
  form->addRow(new QLabel(widgets::UiText("CSTA3 User:", "CSTA3-Benutzer:")), user_);
  form->addRow(new QLabel(widgets::UiText("New CSTA3 password:", "Neues CSTA3-Kennwort:")),
               password_);
  form->addRow(new QLabel(widgets::UiText("Password confirmation:", "Kennwortbestätigung:")),
               confirmation_);
  QDialogButtonBox* buttons = widgets::OkCancelButtons(*this);
  QWidget* ok = GetDlgItem(widgets::IDOK);
  QWidget* cancel = GetDlgItem(widgets::IDCANCEL);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setTabOrder(password_, confirmation_);
  setTabOrder(confirmation_, ok);
  setTabOrder(ok, cancel);
  setTabOrder(cancel, user_);
  password_->installEventFilter(this);
  user_->installEventFilter(this);
}

bool CDlgChangePwd::OnInitDialog() {
  Dialog::OnInitDialog();
  (m_bFocusUser ? user_ : password_)->setFocus();
  return false;
}

void CDlgChangePwd::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kPassword, m_strPassword);
  widgets::ExchangeText(dx, kConfirmation, m_strConfirmation);
  widgets::ExchangeText(dx, kUser, m_strUser);
}

void CDlgChangePwd::OnOK() {
  UpdateData(true);
  if (m_strPassword != m_strConfirmation) {
    widgets::AppMessageBox(widgets::LoadString(kStrPasswordsDiffer));
    return;
  }
  EndDialog(widgets::IDOK);
}

bool CDlgChangePwd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The text is not selected when the field is entered; the caret goes to its end.
    auto* edit = static_cast<QLineEdit*>(watched);
    QMetaObject::invokeMethod(
        edit,
        [edit] {
          edit->deselect();
          edit->end(false);
        },
        Qt::QueuedConnection);
  }
  return Dialog::eventFilter(watched, event);
}

}  // namespace korvane::applet
