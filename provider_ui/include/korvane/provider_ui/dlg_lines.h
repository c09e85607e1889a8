// CDlgLines (dialog 116): adds line devices one at a time. Each accepted entry goes to the
// target window as WM_INSERT_LINE with a new station entry (call number, name, flags 0,
// marked changed), which the receiver owns; the dialog then empties its fields for the
// next one. Apply adds and stays open, OK adds and closes, Cancel closes.
// User-interface thread only.
#pragma once

#include <QLineEdit>
#include <string>

#include "korvane/provider_ui/insert_dialog.h"

namespace korvane::provider_ui {

class CDlgLines : public InsertDialog {
 public:
  static constexpr int kCallNumberId = 1055;
  static constexpr int kNameId = 1057;
  static constexpr int kMaxCallNumber = 12;

  explicit CDlgLines(QWidget* parent = nullptr);

  std::string m_strName;
  std::string m_strCallNumber;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  // Posts the line of the fields; true when it was accepted (the message shown if not).
  bool AddEntry() override;
  void FocusCallNumber();
};

}  // namespace korvane::provider_ui
