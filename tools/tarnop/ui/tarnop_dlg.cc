/*
 * Lays out the dialog in the constructor and settles in OnInitDialog whether it is shown at all.
 * FillAddressList yields two separate facts: its return value counts the host's addresses, while
 * the list holds just the usable ones. OnInitDialog tests the count together with the setup
 * switch, and the list for being empty. The chosen number leaves through WriteSelection, called
 * from OnOK or, when the list is empty, from AskForAddress.
 */
#include "tarnop_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "about_dlg.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/trace.h"
#include "korvane/tarnop/command_line.h"
#include "korvane/tarnop/ip_address.h"
#include "korvane/tarnop/settings_registry.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/enter_ip_dialog.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/string_table.h"
#include "tarnop_icon.h"
#include "tarnop_strings.h"

namespace korvane::tarnop {
using widgets::UiText;

CTarnopDlg::CTarnopDlg(std::vector<std::string> arguments, QWidget* parent)
    : Dialog(parent), arguments_(std::move(arguments)) {
  setWindowTitle(
      UiText("TAPI Kedmar/Quarn - Select IP address", "TAPI Kedmar/Quarn - IP-Adresse auswählen"));
  auto* layout = new QGridLayout(this);
  auto* text = new QLabel(UiText("Choose the IP address of the network to which you would like "
                                 "to bind the middleware components.",
                                 "Wählen Sie die IP-Adresse des Netzwerks, an das die "
                                 "Middleware-Komponenten gebunden werden sollen."),
                          this);
  text->setWordWrap(true);
  layout->addWidget(text, 0, 0, 1, 2);
  layout->addWidget(new QLabel(UiText("IP address:", "IP-Adresse:"), this), 1, 0);
  // The dialog owns the box as its Qt parent; addresses_ is a plain pointer to it and must not be
  // deleted.
  addresses_ = widgets::SetControlId(new widgets::CDataComboBox(this), kAddressListId);
  addresses_->SetSorted(true);
  layout->addWidget(addresses_, 1, 1);
  auto* ok = widgets::SetControlId(new QPushButton("OK", this), widgets::IDOK);
  ok->setDefault(true);
  layout->addWidget(ok, 2, 1, Qt::AlignRight);
  widgets::SetDialogUnitSize(*this, 220, 75);
}

void CTarnopDlg::DoDataExchange(widgets::DataExchange&) {
  // The list is bound by its pointer; it has no value to exchange.
}

bool CTarnopDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  widgets::SetTopmost(*this);
  aboutText_ = widgets::LoadString(IDS_ABOUTBOX);
  setWindowIcon(TarnopIcon(*this));

  const int found = FillAddressList();
  if (!HasUsableAddress()) {
    AskForAddress();
    EndDialog(0);  // never shown; the steps below still run
  }
  if (found < 2 && HasSetupSwitch(arguments_)) {
    platform::OutputDebugString("Tarnop: Number of IP addresses found: " + std::to_string(found) +
                                ". Exitting...\n");
    EndDialog(0);
  }
  std::uint32_t selected = 0;
  ReadSettingDword("SelectedIP", &selected);
  if (addresses_->SelectByData(selected) < 0 && addresses_->count() > 0) {
    addresses_->setCurrentIndex(0);  // the alphabetically first address
  }
  return true;
}

int CTarnopDlg::FillAddressList() {
  platform::HostAddresses& host = platform::CurrentHostAddresses();
  if (host.HostName().empty()) return 0;
  int found = 0;
  for (const std::uint32_t address : host.IPv4Addresses()) {
    ++found;
    // Other PCs cannot reach this one at a loopback address: it is never offered, so never
    // chosen or preselected.
    if (!platform::IsUsableOwnAddress(address)) continue;
    // The entry's number is parsed back from the text shown, so label and data describe the same
    // address. SelectByData and WriteSelection work with this parsed form.
    const std::string text = IpNumberToString(address);
    addresses_->AddItem(QString::fromStdString(text), IpStringToNumber(text));
  }
  return found;
}

bool CTarnopDlg::HasUsableAddress() const { return addresses_->count() > 0; }

void CTarnopDlg::AskForAddress() {
  widgets::AppMessageBox(
      UiText("No address was found at which other PCs can reach this one. Please enter the "
             "address to use.",
             "Es wurde keine Adresse gefunden, unter der andere PCs diesen erreichen. Bitte "
             "geben Sie die zu verwendende Adresse ein."),
      widgets::MB_OK | widgets::MB_ICONEXCLAMATION);
  widgets::CDlgEnterIP enterIP(this);
  enterIP.SetTopmostOnOpen(true);
  if (enterIP.DoModal() != widgets::IDOK) return;
  // A typed address must pass the same test as the listed ones. There is one try: after a refusal
  // or a cancel nothing is written.
  if (!platform::IsUsableOwnAddress(enterIP.m_dwIPAddress)) {
    widgets::AppMessageBox(
        UiText("Other PCs cannot reach this one at that address. Nothing was stored.",
               "Unter dieser Adresse ist dieser PC von anderen PCs aus nicht erreichbar. Es "
               "wurde nichts gespeichert."),
        widgets::MB_OK | widgets::MB_ICONEXCLAMATION);
    return;
  }
  WriteSelection(enterIP.m_dwIPAddress);
}

void CTarnopDlg::OnOK() {
  // An empty list never reaches here: the dialog then ended unseen.
  if (addresses_->currentIndex() >= 0) WriteSelection(addresses_->GetSelectedData());
  EndDialog(widgets::IDOK);
}

void CTarnopDlg::OnSysCommand(unsigned id) {
  // The mask drops the low four bits, which Windows keeps for itself in system command ids: 16 to
  // 31 all give 16 and open the about box.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.DoModal();
  }
}

void CTarnopDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (!HasAboutItem()) return;
  QMenu menu(this);
  QAction* about = menu.addAction(aboutText_);
  about->setData(IDM_ABOUTBOX);
  // exec blocks until the menu closes and returns null when nothing was picked. The id travels in
  // the action's data, so the choice ends in the same handler as a window menu command.
  if (QAction* chosen = menu.exec(event->globalPos())) OnSysCommand(chosen->data().toUInt());
}

}  // namespace korvane::tarnop
