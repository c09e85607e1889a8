/*
 * Shows a read-only information box whose text is joined from UI strings, four version values and
 * four extension id values. Opening the dialog builds the text in a member, and the data exchange
 * then copies it into the edit.
 */
#include "korvane/provider_ui/about_dlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "korvane/provider/extension_id.h"
#include "korvane/provider_ui/ui_strings.h"

namespace korvane::provider_ui {

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle("Info");
  resize(483, 410);  // 322 x 252 dialog units
  auto* layout = new QVBoxLayout(this);
  auto* text = widgets::SetControlId(new QPlainTextEdit(this), IDC_INFO_TEXT);
  text->setReadOnly(true);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(text);
  auto* ok = widgets::SetControlId(new QPushButton("OK", this), widgets::IDOK);
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}

QString CAboutDlg::InfoText() {
  const auto& v = provider::kExtensionVersions;
  const auto& id = provider::kExtensionId;
  // This string serves as a printf format, so its placeholders must match the four version values
  // and then the four id values in number, order and type.
  const QByteArray format = LoadUiString(IDS_INFO_EXTENDED).toUtf8();
  return LoadUiString(IDS_INFO_FEATURES) + LoadUiString(IDS_INFO_CALL_CENTER) +
         QString::asprintf(format.constData(), v[0], v[1], v[2], v[3], id[0], id[1], id[2], id[3]);
}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Qt's edit takes "\n" line ends as they are, where the system's edit needed CR LF.
  m_strText = InfoText();
  // False copies from the member to the control, so the text must be set before this call.
  UpdateData(false);
  return true;
}

void CAboutDlg::DoDataExchange(widgets::DataExchange& dx) {
  if (auto* edit = static_cast<QPlainTextEdit*>(dx.PrepareControl(IDC_INFO_TEXT))) {
    if (dx.saveAndValidate()) {
      m_strText = edit->toPlainText();
    } else {
      edit->setPlainText(m_strText);
    }
  }
}

void CAboutDlg::OnOK() {
  UpdateData(true);
  EndDialog(widgets::IDOK);
}

}  // namespace korvane::provider_ui
