// CDlgChangePwd (dialog 1010): the CSTA3 user and a new password typed twice. The caller
// presets the password and the user (the confirmation starts empty) and reads both back
// after IDOK. OK with a password and confirmation that differ (compared exactly) shows
// message 169 and keeps the dialog open. User-interface thread only.
#pragma once

#include <QLineEdit>
#include <QString>

#include "korvane/widgets/dialog.h"

namespace korvane::applet {

class CDlgChangePwd : public widgets::Dialog {
 public:
  static constexpr int kIdd = 1010;
  static constexpr int kPassword = 1041;
  static constexpr int kConfirmation = 1042;
  static constexpr int kUser = 1043;

  explicit CDlgChangePwd(QWidget* parent = nullptr);

  QString m_strPassword;
  QString m_strConfirmation;
  QString m_strUser;
  bool m_bFocusUser = false;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(widgets::DataExchange& dx) override;
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* password_;
  QLineEdit* confirmation_;
  QLineEdit* user_;
  QLineEdit* opening_ = nullptr;  // until the user types there or leaves it
};

}  // namespace korvane::applet
