// The frame of the insert-line and insert-node dialogs: they post each accepted entry to a
// target window and stay open for the next one. Apply (1044) adds and stays open, OK adds
// and closes when the entry was accepted, Cancel closes.
// User-interface thread only.
#pragma once

#include <QDialogButtonBox>
#include <QPointer>

#include "korvane/widgets/dialog.h"

namespace korvane::provider_ui {

class InsertDialog : public widgets::Dialog {
 public:
  static constexpr int kApplyId = 1044;

  void SetTargetWindow(QObject* target) { m_hWndTarget = target; }

  // The window the entries are posted to; none at construction.
  QPointer<QObject> m_hWndTarget;

 protected:
  explicit InsertDialog(QWidget* parent);

  // The button row OK, Cancel and Apply, to place under the fields.
  QDialogButtonBox* MakeButtons();
  // Posts the entry of the fields; false when it was refused (the user saw why).
  virtual bool AddEntry() = 0;
  void OnOK() override;
};

}  // namespace korvane::provider_ui
