/*
 * Edits the link, system, call number, CAPI, baud rate and port settings of the shared
 * configuration. Opening fills the lists, copies the configuration into the controls and then sets
 * which fields are enabled. Leaving the page or applying it runs the way back: the exchange checks
 * the texts, and the configuration takes the list selections last. The chosen system can force the
 * link, and the link decides which other fields can be used and whether the sheet's nodes page is
 * enabled.
 */
#include "korvane/applet/general_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/modified_mark.h"
#include "korvane/applet/qvr_sheet.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/data_exchange.h"
#include "korvane/widgets/sheet_result.h"

namespace korvane::applet {
namespace {

using widgets::CDataComboBox;
using widgets::SetControlId;

// The link list's values go into iLineUsage as they are: 0 for S0, 1 to 8 for the COM ports, 9 for
// TCP/IP.
constexpr std::uint32_t kLinkS0 = 0;
constexpr std::uint32_t kLinkTcpIp = 9;
constexpr int kCallNumberLength = 12;

struct ListItem {
  unsigned stringId;
  std::uint32_t value;
};

constexpr ListItem kSystems[] = {
    {kStrSystemFenmora, 10}, {kStrSystemWexly, 9},   {kStrSystemKestrin, 8},
    {kStrSystemVostrim, 6},  {kStrSystemBrodmel, 5},
};

// Systems reached over TCP/IP only, and the one reached over S0 only.
bool IsTcpIpSystem(std::uint32_t system) {
  return system == 3 || system == 5 || system == 8 || system == 9 || system == 10;
}
constexpr std::uint32_t kS0System = 4;

// The selected value, or the field's own when the list has no selection.
std::int32_t SelectedOr(const CDataComboBox& list, std::int32_t current) {
  // With no selection the stored setting stays as it was, so kNoData never reaches the
  // configuration.
  const std::uint32_t data = list.GetSelectedData();
  return data == CDataComboBox::kNoData ? current : static_cast<std::int32_t>(data);
}

}  // namespace

// The page keeps a reference to the configuration, which must outlive it. The controls are created
// without a parent; adding them to the form gives them to the group box, which then owns them.
CGeneralPage::CGeneralPage(configdb::CQVRConfig& config)
    : PropertyPage(widgets::UiText("General", "Allgemein")),
      config_(config),
      system_(SetControlId(new CDataComboBox, kSystemList)),
      link_(SetControlId(new CDataComboBox, kLinkList)),
      callNumber_(SetControlId(new CCallNumberEdit, kCallNumber)),
      capiDll_(SetControlId(new QLineEdit, kCapiDll)),
      capiController_(SetControlId(new QLineEdit, kCapiController)),
      baudRate_(SetControlId(new CDataComboBox, kBaudRate)),
      port_(SetControlId(new QLineEdit, kListenerPort)) {
  SetControlId(this, kIdd);
  auto* group = new QGroupBox(widgets::UiText("Settings", "Einstellungen"), this);
  auto* form = new QFormLayout(group);
  form->addRow(new QLabel(widgets::UiText("System:", "System:")), system_);
  form->addRow(new QLabel(widgets::UiText("CSTA link:", "CSTA-Link:")), link_);
  form->addRow(new QLabel(widgets::UiText("Call number:", "Rufnummer:")), callNumber_);
  form->addRow(new QLabel(widgets::UiText("CAPI DLL:", "CAPI-DLL:")), capiDll_);
  form->addRow(new QLabel(widgets::UiText("CAPI controller:", "CAPI-Controller:")),
               capiController_);
  form->addRow(new QLabel(widgets::UiText("Baud rate:", "Baudrate:")), baudRate_);
  form->addRow(new QLabel(widgets::UiText("QVR IP port:", "QVR IP-Port:")), port_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch();

  // textEdited fires for typing but not for setText, so loading the page does not mark it as
  // modified. The cast gives the list one element type, as callNumber_ is of a derived class.
  for (QLineEdit* edit : {static_cast<QLineEdit*>(callNumber_), capiDll_, capiController_, port_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(*this); });
  }
  connect(baudRate_, &QComboBox::activated, this, [this] { MarkModified(*this); });
  // The link decides which fields are enabled, so the rules run again after each choice.
  connect(link_, &QComboBox::activated, this, [this] {
    MarkModified(*this);
    ApplyGeneralRules();
  });
  connect(system_, &QComboBox::activated, this, [this] {
    ApplyGeneralRules();
    MarkModified(*this);
  });
}

void CGeneralPage::FillLists() {
  for (std::uint32_t baud : {2400u, 9600u, 19200u}) baudRate_->AddItem(QString::number(baud), baud);
  // Only a preselection: LoadGeneralValues asks for the stored rate afterwards.
  baudRate_->SelectByData(19200);
  for (const ListItem& item : kSystems) system_->AddItem(item.stringId, item.value);
  system_->SelectByData(static_cast<std::uint32_t>(config_.iSystem));
  link_->AddItem(kStrLinkS0, kLinkS0);
  // The COM titles must have consecutive string ids: port 3 takes kStrLinkCom1 + 2.
  for (std::uint32_t port = 1; port <= 8; ++port) link_->AddItem(kStrLinkCom1 + port - 1, port);
  link_->AddItem(kStrLinkTcpIp, kLinkTcpIp);
  link_->SelectByData(static_cast<std::uint32_t>(config_.iLineUsage));
}

// The order matters: a value can be selected only once its list has entries, and the rules read
// the selections that loading has made.
bool CGeneralPage::OnInitDialog() {
  FillLists();
  LoadGeneralValues();
  ApplyGeneralRules();
  return true;
}

// The lists are set directly, while the texts go through the members and reach the controls by
// UpdateData(false). The CAPI controller is not copied here because DoDataExchange reads it from
// the configuration itself.
void CGeneralPage::LoadGeneralValues() {
  link_->SelectByData(static_cast<std::uint32_t>(config_.iLineUsage));
  callNumberText_ = config_.sCallNumber;
  system_->SelectByData(static_cast<std::uint32_t>(config_.iSystem));
  baudRate_->SelectByData(static_cast<std::uint32_t>(config_.iBaudrate));
  listenerPort_ = static_cast<std::uint32_t>(config_.iQVRListenerPort);
  capiDllText_ = config_.sCapiDll;
  UpdateData(false);
}

// Serves both directions: loading writes the members to the controls, saving reads them back and
// checks them. The three lists take no part; StoreGeneralValues reads them.
void CGeneralPage::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, kCallNumber, callNumberText_);
  widgets::ValidateMaxChars(dx, callNumberText_, kCallNumberLength);
  widgets::ExchangeText(dx, kListenerPort, listenerPort_);
  // No port above 65535 can be served. A field the link leaves disabled is not checked: the
  // user could not mend it.
  if (dx.saveAndValidate() && port_->isEnabled()) {
    widgets::ValidateMinMax(dx, listenerPort_, 1u, 65535u);
  }
  // The CAPI controller goes straight into the configuration, as the framework's exchange
  // of a field does.
  std::uint32_t controller = static_cast<std::uint32_t>(config_.byCapiController);
  // The variable starts with the configured number, so the loading direction has a value to show.
  widgets::ExchangeText(dx, kCapiController, controller);
  if (dx.saveAndValidate() && !dx.failed()) {
    config_.byCapiController = static_cast<std::int32_t>(controller);
  }
  widgets::ExchangeText(dx, kCapiDll, capiDllText_);
  if (dx.saveAndValidate() && !dx.failed()) config_.sCapiDll = capiDllText_;
  if (dx.saveAndValidate() && capiController_->isEnabled() &&
      dx.PrepareControl(kCapiController) != nullptr) {
    widgets::ValidateMinMax(dx, controller, 0u, 999u);
  }
}

// Link, call number, system, baud rate and port are copied only after the whole exchange has
// passed. A failure is also noted in the sheet result, which the pages share.
bool CGeneralPage::StoreGeneralValues() {
  if (!UpdateData(true)) {
    widgets::GetSheetResult().bValid = 0;
    return false;
  }
  config_.iLineUsage = SelectedOr(*link_, config_.iLineUsage);
  config_.sCallNumber = callNumberText_;
  config_.iSystem = SelectedOr(*system_, config_.iSystem);
  config_.iBaudrate = SelectedOr(*baudRate_, config_.iBaudrate);
  config_.iQVRListenerPort = static_cast<std::int32_t>(listenerPort_);
  return true;
}

// Works from the system to the link and from the link to the other fields. System 8, for example,
// sets the link to 9 and locks it, which disables call number, CAPI fields, port and baud rate and
// enables the nodes page. System 6 leaves the link to the user.
void CGeneralPage::ApplyGeneralRules() {
  const std::uint32_t system = system_->GetSelectedData();
  if (IsTcpIpSystem(system)) {
    link_->SelectByData(kLinkTcpIp);
    link_->setEnabled(false);
  } else if (system == kS0System) {
    link_->SelectByData(kLinkS0);
    link_->setEnabled(false);
  } else {
    link_->setEnabled(true);
  }
  // Read only now, so that a link forced above counts for the fields below.
  const std::uint32_t link = link_->GetSelectedData();
  const bool s0 = link == kLinkS0;
  callNumber_->setEnabled(s0);
  capiDll_->setEnabled(s0);
  capiController_->setEnabled(s0);
  port_->setEnabled(link != kLinkTcpIp);
  baudRate_->setEnabled(link >= 1 && link <= 8);
  // The page can be without a sheet, and then there is no nodes page to switch.
  if (sheet_ != nullptr) sheet_->EnableNodesPage(link == kLinkTcpIp);
}

// Storing when the page is left, and not only on apply, puts the chosen link into the
// configuration, where the Advanced page looks for it when it becomes active.
bool CGeneralPage::OnKillActive() { return StoreGeneralValues(); }

// The modified mark stays when the values could not be stored.
bool CGeneralPage::OnApply() {
  const bool stored = StoreGeneralValues();
  if (stored) SetModified(false);
  return stored;
}

}  // namespace korvane::applet
