// The base of every dialog: the hooks of the dialog framework over a QDialog.
//
// A dialog builds its controls in its constructor, each carrying its resource id
// (SetControlId). DoModal runs OnInitDialog, whose base loads the controls from the
// members (DoDataExchange), and then the modal run through the ModalRunner seam. The
// buttons with ids IDOK and IDCANCEL, Enter, Escape and closing the window reach OnOK and
// OnCancel; their bases check and store the members (OK) and end the run with IDOK or
// IDCANCEL. Posted window messages reach PreTranslateMessage.
//
// User-interface thread only.
#pragma once

#include <QDialog>

#include "korvane/widgets/data_exchange.h"
#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/window_message.h"

namespace korvane::widgets {

class Dialog : public QDialog {
 public:
  explicit Dialog(QWidget* parent = nullptr);

  // Initialises the dialog and runs it modally; its result (IDOK, IDCANCEL, EndDialog's).
  // A dialog that OnInitDialog already ended is not shown.
  virtual int DoModal();
  // Ends the modal run with that result.
  void EndDialog(int result);
  // True from EndDialog until the next DoModal.
  bool IsEnding() const { return ending_; }

  // Runs DoDataExchange: controls to members with checks (true) or members to controls.
  // False when a check failed; the user has seen why.
  bool UpdateData(bool saveAndValidate = true);
  QWidget* GetDlgItem(int id) const { return FindControlById(*this, id); }

 protected:
  // Loads the controls. True lets the dialog put the focus on its first control; false
  // says the hook put it somewhere itself.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx);
  // Checks and stores the members, then ends with IDOK; stays open when a check fails.
  virtual void OnOK();
  virtual void OnCancel();
  // A posted window message for this dialog; true when handled.
  virtual bool PreTranslateMessage(WindowMessageEvent& message);

  // QDialog
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  bool event(QEvent* event) override;

 private:
  void ConnectStandardButtons();

  bool ending_ = false;
  bool buttonsConnected_ = false;
};

// Keeps the window above all others (the configuration windows make themselves topmost),
// without moving or sizing it.
void SetTopmost(QWidget& window);

}  // namespace korvane::widgets
