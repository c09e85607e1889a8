/*
 * Shows progress as a bar from 0 to 100 and a line of text, painting each change at once while the
 * caller is busy.
 */
#include "korvane/provider_ui/progress_dialog.h"

#include <QVBoxLayout>

#include "korvane/widgets/dialog_units.h"

namespace korvane::provider_ui {

CProgressDialog::CProgressDialog(QWidget* parent)
    : Dialog(parent), bar_(widgets::SetControlId(new QProgressBar(this), IDC_PROGRESS)) {
  setWindowTitle("Palvex TAPI Quarn Service Provider");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(widgets::SetControlId(new QLabel(this), IDC_TEXT));
  widgets::SetDialogUnitSize(*this, 194, 34);
}

// Returns straight after showing, so the caller can go on working and report through SetPos and
// SetText.
void CProgressDialog::Create() {
  OnInitDialog();
  show();
  Repaint();
}

void CProgressDialog::SetPos(int percent) {
  bar_->setValue(percent);
  Repaint();
}

void CProgressDialog::SetText(const QString& text) {
  m_strText = text;
  // Copies m_strText into the label through DoDataExchange, which must happen before the repaint.
  UpdateData(false);
  Repaint();
}

void CProgressDialog::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, IDC_TEXT, m_strText);
}

void CProgressDialog::Repaint() {
  // Painted now: the caller's next step keeps the event loop from running.
  if (isVisible()) repaint();
}

}  // namespace korvane::provider_ui
