// CDlgLines (dialog 116): adds line devices one at a time. Each accepted entry goes to the
// target window as WM_INSERT_LINE with a new station entry (call number, name, flags 0,
// marked changed), which the receiver owns; the dialog then empties its fields for the
// next one. Apply adds and stays open, OK adds and closes, Cancel closes.
// User-interface thread only.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <string>

#include "korvane/widgets/dialog.h"

namespace korvane::provider_ui {

class CDlgLines : public widgets::Dialog {
 public:
  static constexpr int kCallNumberId = 1055;
  static constexpr int kNameId = 1057;
  static constexpr int kApplyId = 1044;
  static constexpr int kMaxCallNumber = 12;

  explicit CDlgLines(QWidget* parent = nullptr);

  void SetTargetWindow(QObject* target) { m_hWndTarget = target; }

  std::string m_strName;
  std::string m_strCallNumber;
  QPointer<QObject> m_hWndTarget;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // Posts the entry of the fields; true when it was accepted (the message shown if not).
  bool AddLine();
  void FocusCallNumber();
};

}  // namespace korvane::provider_ui
