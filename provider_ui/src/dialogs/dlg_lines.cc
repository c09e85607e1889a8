/*
 * Takes a call number and a name from the user and posts them as a new station to the target
 * window. The input is checked first, and a message box reports the first problem found. After a
 * successful insertion both fields are emptied for the next line.
 */
#include "korvane/provider_ui/dlg_lines.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "korvane/provider_config/station.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::provider_ui {

using widgets::UiText;

CDlgLines::CDlgLines(QWidget* parent) : InsertDialog(parent) {
  setWindowTitle(UiText("Insert line", "Linedevice hinzufügen"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* callNumber = widgets::SetControlId(new QLineEdit(this), kCallNumberId);
  callNumber->setMaxLength(kMaxCallNumber);
  form->addRow(UiText("Call number:", "Rufnummer:"), callNumber);
  form->addRow("Name:", widgets::SetControlId(new QLineEdit(this), kNameId));
  layout->addLayout(form);
  layout->addWidget(MakeButtons());
  widgets::SetDialogUnitSize(*this, 200, 70);
}

void CDlgLines::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kNameId, m_strName);
  widgets::ExchangeText(dx, kCallNumberId, m_strCallNumber);
  // Tests the member that the exchange above has just filled, so it must come after it.
  widgets::ValidateMaxChars(dx, m_strCallNumber, kMaxCallNumber);
}

bool CDlgLines::OnInitDialog() {
  Dialog::OnInitDialog();
  FocusCallNumber();
  return false;
}

bool CDlgLines::AddEntry() {
  if (!UpdateData(true)) return false;
  if (m_hWndTarget == nullptr || m_strCallNumber.empty() || m_strName.empty()) {
    widgets::AppMessageBox(widgets::LoadString(IDS_CALLNUMBER_NAME_EMPTY));
    FocusCallNumber();
    return false;
  }
  // Comes after the check for empty fields, so an empty call number gets the message about missing
  // input and not the one about its characters.
  if (!CGenFuncs::IsDialString(m_strCallNumber)) {
    widgets::AppMessageBox(widgets::LoadString(IDS_CALLNUMBER_CHARS));
    FocusCallNumber();
    return false;
  }
  auto station = std::make_unique<provider::CStation>();
  station->m_strID = m_strCallNumber;
  station->m_strName = m_strName;
  station->m_bChanged = 1;
  // A target that is gone frees the entry.
  widgets::PostWindowMessage(m_hWndTarget.data(), widgets::WM_INSERT_LINE, std::move(station));
  // Must come before UpdateData(false), which copies the members into the fields; cleared later,
  // the old text would stay visible. The station already has its own copies.
  m_strCallNumber.clear();
  m_strName.clear();
  FocusCallNumber();
  UpdateData(false);
  return true;
}

void CDlgLines::FocusCallNumber() { GetDlgItem(kCallNumberId)->setFocus(); }

}  // namespace korvane::provider_ui
