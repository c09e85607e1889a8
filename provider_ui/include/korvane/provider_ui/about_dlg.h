// CAboutDlg: the Info dialog. A read-only text of the provider's telephony features and the
// identity of its TAPI extensions (the versions and identifier the provider reports).
// User-interface thread only.
#pragma once

#include <QString>

#include "korvane/widgets/dialog.h"

namespace korvane::provider_ui {

class CAboutDlg : public widgets::Dialog {
 public:
  static constexpr int IDD = 2003;
  static constexpr int IDC_INFO_TEXT = 2026;

  explicit CAboutDlg(QWidget* parent = nullptr);

  // Strings 148 and 149, then 150 formatted with the extension versions and identifier, in
  // the user-interface language, line ends "\n".
  static QString InfoText();

  QString m_strText;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(widgets::DataExchange& dx) override;
  void OnOK() override;
};

}  // namespace korvane::provider_ui
