#include "korvane/widgets/dialog.h"

#include <QAbstractButton>

#include "korvane/widgets/dialog_owner.h"
#include "korvane/widgets/modal_runner.h"

namespace korvane::widgets {

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

int Dialog::DoModal() {
  ConnectStandardButtons();
  ending_ = false;
  setResult(0);
  // Its owner is the opener it was built on, else the dialog running when it was opened.
  QWidget* const owner = OwnerWindow(parentWidget());
  // What the dialog opens without naming an opener, from its initialisation on, is its own.
  const RunningDialog running(*this);
  // Either way Qt keeps a focus the hook set, else focuses the first control on showing.
  OnInitDialog();
  if (ending_) return result();
  // Given after the hook, which may make the dialog topmost itself.
  if (owner != nullptr) GiveOwner(*this, owner);
  const int result = Seam<ModalRunner>::Get().Run(*this);
  if (isVisible()) hide();
  return result;
}

void Dialog::EndDialog(int result) {
  ending_ = true;
  done(result);
}

bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.failed();
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

bool Dialog::PreTranslateMessage(WindowMessageEvent&) { return false; }

bool Dialog::event(QEvent* event) {
  if (WindowMessageEvent* message = AsWindowMessage(event)) {
    PreTranslateMessage(*message);
    return true;
  }
  return QDialog::event(event);
}

void Dialog::ConnectStandardButtons() {
  if (buttonsConnected_) return;
  buttonsConnected_ = true;
  if (auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(IDOK))) {
    connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
  }
  if (auto* cancel = qobject_cast<QAbstractButton*>(GetDlgItem(IDCANCEL))) {
    connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
  }
}

void SetTopmost(QWidget& window) {
  const bool shown = window.isVisible();
  window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (shown) window.show();  // changing the flags hides a shown window
}

}  // namespace korvane::widgets
