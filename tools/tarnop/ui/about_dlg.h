// CAboutDlg (dialog 100, German only): the tool's name and version.
#pragma once

#include "korvane/widgets/dialog.h"

namespace korvane::tarnop {

class CAboutDlg : public widgets::Dialog {
 public:
  static constexpr int kIconId = 128;

  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace korvane::tarnop
