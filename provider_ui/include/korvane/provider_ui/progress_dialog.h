// CProgressDialog (dialog 2005, "Palvex TAPI Quarn Service Provider"): the small modeless
// window that the property sheet shows while it initialises, a bar of 0 to 100 (2036) over
// a line of text (2046). Every change is painted at once: the caller keeps the thread busy
// between steps. User-interface thread only.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QString>

#include "korvane/widgets/dialog.h"

namespace korvane::provider_ui {

class CProgressDialog : public widgets::Dialog {
 public:
  static constexpr int IDD = 2005;
  static constexpr int IDC_PROGRESS = 2036;
  static constexpr int IDC_TEXT = 2046;

  explicit CProgressDialog(QWidget* parent = nullptr);

  // Shows the window without a modal run.
  void Create();
  void SetPos(int percent);
  void SetText(const QString& text);

  QString m_strText;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;

 private:
  void Repaint();

  QProgressBar* bar_;
};

}  // namespace korvane::provider_ui
