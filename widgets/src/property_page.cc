/*
 * Gives a property sheet page its default behaviour. Data moves through DoDataExchange: towards
 * the controls when the page is set up or shown again, and back with validation when it is left.
 * Changes to caption or modified state are passed to the sheet, if the page has one.
 */
#include "korvane/widgets/property_page.h"

#include "korvane/widgets/property_sheet.h"

namespace korvane::widgets {

PropertyPage::PropertyPage(const QString& caption) : caption_(caption) {}

void PropertyPage::SetCaption(const QString& caption) {
  caption_ = caption;
  // Before the page joins a sheet the caption is only stored; AddPage reads it for the tab.
  if (sheet_ != nullptr) sheet_->PageCaptionChanged(*this);
}

bool PropertyPage::UpdateData(bool saveAndValidate) {
  DataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.failed();
}

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_ != nullptr) sheet_->PageModifiedChanged();
}

bool PropertyPage::OnInitDialog() {
  UpdateData(false);
  return true;
}

void PropertyPage::DoDataExchange(DataExchange&) {}

bool PropertyPage::OnSetActive() {
  // The first activation comes right after OnInitDialog, which has just filled the controls, so
  // only later ones refresh them.
  if (firstSetActive_) {
    firstSetActive_ = false;
  } else {
    UpdateData(false);
  }
  return true;
}

// A failed validation returns false, which keeps the page active.
bool PropertyPage::OnKillActive() { return UpdateData(true); }

bool PropertyPage::OnApply() {
  OnOK();
  return true;
}

void PropertyPage::OnOK() {}

void PropertyPage::OnCancel() {}

bool PropertyPage::PreTranslateMessage(WindowMessageEvent&) { return false; }

bool PropertyPage::event(QEvent* event) {
  if (WindowMessageEvent* message = AsWindowMessage(event)) {
    PreTranslateMessage(*message);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace korvane::widgets
