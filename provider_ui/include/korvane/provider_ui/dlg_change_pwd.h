// CDlgChangePwd (dialog 1010): a new password, typed twice. OK closes only when both texts
// are equal (letter case counts; two empty texts are equal); after IDOK the caller reads
// m_strNewPassword. User-interface thread only.
#pragma once

#include <string>

#include "korvane/widgets/dialog.h"

namespace korvane::provider_ui {

class CDlgChangePwd : public widgets::Dialog {
 public:
  static constexpr int kNewPasswordId = 1041;
  static constexpr int kConfirmationId = 1042;

  explicit CDlgChangePwd(QWidget* parent = nullptr);

  std::string m_strNewPassword;
  std::string m_strConfirmation;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;
  void OnOK() override;
};

}  // namespace korvane::provider_ui
