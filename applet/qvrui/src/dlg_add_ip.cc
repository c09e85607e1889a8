/*
 * Collects a client's name, address and call number and posts them to the page as one firewall
 * entry. Add reads the fields through DoDataExchange, and only when that succeeds does it build
 * the entry and hand it over. The dialog itself changes no configuration and stays open after Add,
 * so several clients can be entered in a row until Close ends it.
 */
#include "korvane/applet/dlg_add_ip.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "korvane/dispatcher_config/fw_ip_info.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/window_message.h"

namespace korvane::applet {

using widgets::SetControlId;
using widgets::UiText;

namespace {
// The same limit is written out in the text kStrCallNumberLength.
constexpr int kCallNumberLength = 12;
}  // namespace

CDlgAddIP::CDlgAddIP(QObject* page, QWidget* parent)
    : Dialog(parent),
      page_(page),
      name_(SetControlId(new QLineEdit, kName)),
      address_(SetControlId(new widgets::IpAddressEdit, kAddress)),
      callNumber_(SetControlId(new CCallNumberEdit, kCallNumber)) {
  SetControlId(this, kIdd);
  setWindowTitle(UiText("Insert TAPI Kedmar IP address", "TAPI Kedmar IP-Adresse hinzufügen"));
  auto* form = new QFormLayout;
  form->addRow(new QLabel(UiText("Name:", "Name:")), name_);
  form->addRow(new QLabel(UiText("TAPI Kedmar IP address:", "TAPI Kedmar IP-Adresse:")), address_);
  form->addRow(new QLabel(UiText("Call Number:", "Rufnummer:")), callNumber_);
  auto* add = SetControlId(new QPushButton(UiText("&Add", "&Hinzufügen")), kAdd);
  add->setDefault(true);
  auto* close = SetControlId(new QPushButton(UiText("&Close", "&Schließen")), widgets::IDCANCEL);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(add, QDialogButtonBox::ActionRole);
  buttons->addButton(close, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  // The form's labels and edits have no parent until this call puts the form into the dialog's
  // layout; from then on the dialog owns them.
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// The address is not exchanged here; OnAdd reads it from its control. The length check must
// directly follow the exchange of the call number, since a failure is reported against the control
// exchanged last.
void CDlgAddIP::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kName, nameText_);
  widgets::ExchangeText(dx, kCallNumber, callNumberText_);
  widgets::ValidateMaxChars(dx, callNumberText_, kCallNumberLength);
}

void CDlgAddIP::OnAdd() {
  if (!UpdateData(true)) return;
  if (page_ != nullptr) {
    auto entry = std::make_unique<configdb::FwIPEntry>();
    address_->GetAddress(&entry->dwAddress);  // a blank control gives 0.0.0.0
    entry->sExtensionId = callNumberText_;
    entry->sTxt = nameText_;
    // The entry's ownership goes with the message, so it must not be touched after this line.
    widgets::PostWindowMessage(page_, widgets::WM_APPLET_ADD_CLIENT, std::move(entry));
  }
  name_->setFocus();
}

}  // namespace korvane::applet
