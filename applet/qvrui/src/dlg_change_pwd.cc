/*
 * Asks for the CSTA3 user and a new password typed twice, and leaves the values in the dialog's
 * members for the caller. It opens on the user or the password field as m_bFocusUser says, so the
 * caller must set that flag before the dialog is initialised. OK closes it only when both
 * passwords agree. An event filter on the user and password fields decides whether their text is
 * selected on entry.
 */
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
  // The user field stands first in the form but comes last in the tab order, after Cancel. The
  // buttons must exist before this point, as they are looked up by id.
  setTabOrder(password_, confirmation_);
  setTabOrder(confirmation_, ok);
  setTabOrder(ok, cancel);
  setTabOrder(cancel, user_);
  password_->installEventFilter(this);
  user_->installEventFilter(this);
}

bool CDlgChangePwd::OnInitDialog() {
  Dialog::OnInitDialog();
  // eventFilter compares against this pointer, so it is set before setFocus can cause the first
  // FocusIn.
  opening_ = m_bFocusUser ? user_ : password_;
  opening_->setFocus();
  return false;
}

void CDlgChangePwd::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kPassword, m_strPassword);
  widgets::ExchangeText(dx, kConfirmation, m_strConfirmation);
  widgets::ExchangeText(dx, kUser, m_strUser);
}

void CDlgChangePwd::OnOK() {
  UpdateData(true);
  // A mismatch leaves the dialog open with its fields untouched. Two empty passwords are equal and
  // pass.
  if (m_strPassword != m_strConfirmation) {
    widgets::AppMessageBox(widgets::LoadString(kStrPasswordsDiffer));
    return;
  }
  EndDialog(widgets::IDOK);
}

bool CDlgChangePwd::eventFilter(QObject* watched, QEvent* event) {
  // The field the dialog opens on has its preset text selected (also when the window's
  // activation enters it again), so that what is typed replaces it, until the user types
  // there or leaves it; entered later, a field's text is not selected and the caret goes
  // to its end.
  if (watched == opening_ &&
      (event->type() == QEvent::KeyPress ||
       (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason))) {
    opening_ = nullptr;
  }
  if (event->type() == QEvent::FocusIn) {
    auto* edit = static_cast<QLineEdit*>(watched);
    const bool opening = edit == opening_;
    // Queued because the line edit handles FocusIn only after this filter and may change the
    // selection itself; the call runs once that is done. The flag is captured by value, as
    // opening_ may be cleared in the meantime, and with the edit as context the call is dropped if
    // the edit is destroyed first.
    QMetaObject::invokeMethod(
        edit,
        [edit, opening] {
          if (opening) {
            edit->selectAll();
          } else {
            edit->deselect();
            edit->end(false);
          }
        },
        Qt::QueuedConnection);
  }
  return Dialog::eventFilter(watched, event);
}

}  // namespace korvane::applet
