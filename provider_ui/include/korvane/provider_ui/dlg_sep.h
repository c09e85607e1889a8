// CDlgSep (dialog 117): the separator between call number and name in a line list file,
// asked before every import and export. After IDOK the caller reads m_cSeparator.
#pragma once

#include <QComboBox>

#include "korvane/widgets/dialog.h"

namespace korvane::provider_ui {

class CDlgSep : public widgets::Dialog {
 public:
  static constexpr int kSeparatorListId = 1061;

  explicit CDlgSep(QWidget* parent = nullptr);

  char m_cSeparator = ' ';

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  QComboBox* separators_;
};

}  // namespace korvane::provider_ui
