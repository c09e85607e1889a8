/*
 * Edits the general settings: system, link, and the CAPI, serial or IP values that go with the
 * link. Load fills the controls from the store, and ApplyToStore checks them and writes them back
 * when the page is left, applied or exported. A choice of system sets the link, port and trunk
 * code defaults, and the link in turn decides which fields are enabled. Through the sheet, if one
 * is set, the page also switches the nodes tab and keeps the Advanced page's fields in step.
 */
#include "korvane/provider_ui/tsp_ui_page1.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "korvane/provider_ui/config_transfer.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/main_sheet.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/tsp_ui_page3.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/sheet_result.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

using widgets::SetControlId;
using widgets::UiText;

// The system list in its order: text, item data, and the store's system value and
// sub-type that the item stands for.
struct SystemItem {
  unsigned stringId;
  std::uint32_t data;
  std::int32_t system;
  std::int32_t subType;
};

// Four items share system 2 and differ only in the sub-type, so both values are needed to find the
// item again.
constexpr SystemItem kSystems[] = {
    {IDS_SHEET_FENMORA, CTspUiPage1::kFenmora, 2, 4},
    {IDS_SHEET_WEXLY, CTspUiPage1::kWexly, 2, 5},
    {IDS_SHEET_KESTRIN, CTspUiPage1::kKestrin, 2, 3},
    {IDS_SHEET_VOSTRIM, CTspUiPage1::kVostrim, 2, 1},
    {IDS_SHEET_TOLVAR, CTspUiPage1::kTolvar, 5, 0},
    {IDS_SHEET_BRODMEL, CTspUiPage1::kBrodmel, 3, 2},
};

// Null means the data belongs to no listed system; ApplyToStore then leaves the stored system and
// sub-type alone.
const SystemItem* SystemOf(std::uint32_t data) {
  for (const SystemItem& item : kSystems) {
    if (item.data == data) return &item;
  }
  return nullptr;
}

// What a system implies: the IP port text (null: unchanged), whether the link is TCP/IP
// and fixed, and the trunk access code range.
struct SystemRule {
  bool multiNode;
  const char* port;
  bool fixedTcpIp;
  const char* trunkLow;
  const char* trunkHigh;
};

// Of the listed systems only kVostrim reaches the default, which leaves the link to the user. The
// multi-node systems have no port of their own here and clear the trunk codes.
SystemRule RuleOf(std::uint32_t data) {
  switch (data) {
    case CTspUiPage1::kTolvar:
    case CTspUiPage1::kBrodmel:
      return {true, nullptr, true, "", ""};
    case CTspUiPage1::kKestrin:
    case CTspUiPage1::kWexly:
      return {false, "7001", true, "7801", "7840"};
    case CTspUiPage1::kFenmora:
      return {false, "8800", true, "##700", "##949"};
    default:
      return {false, "7001", false, "7801", "7920"};
  }
}

// The pattern also accepts an empty field. The edit is the validator's parent and frees it.
QLineEdit* DigitsOnly(QLineEdit* edit) {
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

}  // namespace

CTspUiPage1::CTspUiPage1(CSettings& settings)
    : PropertyPage(UiText("General", "Allgemein")),
      settings_(settings),
      system_(SetControlId(new widgets::CDataComboBox(this), IDC_SYSTEM)),
      link_(SetControlId(new widgets::CDataComboBox(this), IDC_LINK)),
      baud_(SetControlId(new widgets::CDataComboBox(this), IDC_BAUD)),
      callNumber_(SetControlId(new QLineEdit(this), IDC_CALLNUMBER)),
      capiDll_(SetControlId(new QLineEdit(this), IDC_CAPI_DLL)),
      capiController_(DigitsOnly(SetControlId(new QLineEdit(this), IDC_CAPI_CONTROLLER))),
      ipAddress_(SetControlId(new widgets::IpAddressEdit(this), IDC_IP_ADDRESS)),
      ipPort_(DigitsOnly(SetControlId(new QLineEdit(this), IDC_IP_PORT))) {
  setObjectName(QString::number(IDD));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(UiText("Settings", "Einstellungen"), this);
  auto* grid = new QGridLayout(group);
  const struct {
    const char* english;
    const char* german;
    QWidget* control;
  } rows[] = {
      {"System:", "System:", system_},
      {"CSTA link:", "CSTA-Link:", link_},
      {"Call number:", "Rufnummer:", callNumber_},
      {"CAPI DLL:", "CAPI-DLL:", capiDll_},
      {"CAPI controller:", "CAPI-Controller:", capiController_},
      {"Baud rate:", "Baudrate:", baud_},
      {"IP address:", "IP-Adresse:", ipAddress_},
      {"IP port:", "IP-Port:", ipPort_},
  };
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(new QLabel(UiText(r.english, r.german), group), row, 0);
    grid->addWidget(r.control, row++, 1);
  }
  grid->setColumnStretch(1, 1);
  layout->addWidget(group);
  AddConfigTransferButtons(
      layout, this, IDC_IMPORT, IDC_EXPORT, [this] { OnConfigImport(); },
      [this] { OnConfigExport(); });
  layout->addStretch(1);

  // Only what the user does counts as a change, never the filling of the controls.
  connect(system_, &QComboBox::activated, this, [this] {
    // Only a choice by the user passes true and so replaces the trunk codes; after loading, false
    // keeps the stored ones.
    ApplySystemRules(true);
    MarkModified();
  });
  connect(link_, &QComboBox::activated, this, [this] {
    ApplyLinkRules();
    MarkModified();
  });
  connect(baud_, &QComboBox::activated, this, [this] { MarkModified(); });
  connect(ipAddress_, &widgets::IpAddressEdit::fieldChanged, this, [this] { MarkModified(); });
  for (QLineEdit* edit : {callNumber_, capiDll_, capiController_, ipPort_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(); });
  }
}

// Serves both directions: UpdateData(false) fills the controls from the members, UpdateData(true)
// reads and checks them. Each value is exchanged before its check, so the check sees the new
// value.
void CTspUiPage1::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, IDC_CALLNUMBER, m_strCallNumber);
  widgets::ValidateMaxChars(dx, m_strCallNumber, 12);
  widgets::ExchangeText(dx, IDC_CAPI_DLL, m_strCapiDll);
  widgets::ExchangeText(dx, IDC_CAPI_CONTROLLER, m_iCapiController);
  widgets::ValidateMinMax(dx, m_iCapiController, 0, 999);
  widgets::ExchangeText(dx, IDC_IP_PORT, m_iIPPort);
  // A port no link can use is refused here, not by the link at its first connect. A field
  // the link leaves disabled is not checked: the user could not mend it.
  if (dx.saveAndValidate() && ipPort_->isEnabled()) {
    widgets::ValidateMinMax(dx, m_iIPPort, 1, 65535, widgets::UiText("IP port", "IP-Port"));
  }
}

bool CTspUiPage1::OnInitDialog() {
  for (const std::uint32_t rate : {2400U, 9600U, 19200U}) {
    baud_->AddItem(QString::number(rate), rate);
  }
  baud_->setCurrentIndex(2);
  std::string v4Mode;
  settings_.Store().ReadRegString("V4Mode", v4Mode);
  for (const SystemItem& item : kSystems) {
    // kTolvar is offered only when V4Mode reads ShowTolvar. Otherwise Load finds no item for it
    // and selects the first one.
    if (item.data != kTolvar || v4Mode == "ShowTolvar") system_->AddItem(item.stringId, item.data);
  }
  // The link number is added to the first string ID, so the link strings must have consecutive IDs
  // in link order.
  for (std::uint32_t link = 0; link <= kLinkTcpIp; ++link) {
    link_->AddItem(IDS_LINK_S0 + link, link);
  }
  // The order matters: the rules read the system that Load has selected. They may put the system's
  // default port into the field, and the last UpdateData(false) then restores the stored port from
  // m_iIPPort.
  Load();
  ApplySystemRules(false);
  UpdateData(false);
  return true;
}

// Replaces whatever the controls show. It runs again at each activation, after OnKillActive has
// stored the user's input on leaving.
void CTspUiPage1::Load() {
  provider::CXeltReg& store = settings_.Store();
  baud_->SelectByData(static_cast<std::uint32_t>(store.m_iBaudRate));
  link_->SelectByData(static_cast<std::uint32_t>(store.m_iPort));
  m_iCapiController = store.m_iCAPIcontroller;
  ipAddress_->SetAddress(store.m_dwIPaddress00);
  m_iIPPort = store.m_iIPport00;
  const std::int32_t subType = store.m_byIsMorvaVostrim;
  // A sub-type outside 0 to 5 leaves the selection as it is.
  if (subType >= 0 && subType <= 5) {
    // For sub-type 0 the item data is the system value itself; the others count up from kVostrim,
    // so sub-type 3 looks for kVostrim + 2.
    const std::uint32_t wanted = subType == 0 ? static_cast<std::uint32_t>(store.m_iSystem)
                                              : kVostrim + static_cast<std::uint32_t>(subType) - 1;
    if (system_->SelectByData(wanted) == -1) system_->setCurrentIndex(0);
  }
  m_strCapiDll = store.m_strCAPIDLL;
  m_strCallNumber = store.m_strUSBSaddr;
  UpdateData(false);
}

bool CTspUiPage1::ApplyToStore() {
  if (!UpdateData(true)) {
    // The refusal goes into the shared result as well as the return value, because the sheet's
    // OnOK and OnApplyNow test both before saving.
    widgets::GetSheetResult().bValid = 0;
    return false;
  }
  provider::CXeltReg& store = settings_.Store();
  store.m_iBaudRate = static_cast<std::int32_t>(baud_->GetSelectedData());
  store.m_iCAPIcontroller = m_iCapiController;
  ipAddress_->GetAddress(&store.m_dwIPaddress00);
  const auto link = static_cast<std::int32_t>(link_->GetSelectedData());
  // The interval is reset only when the link differs from the stored one, so an interval set by
  // hand survives other changes. This must come before m_iPort is overwritten below. A change to
  // TCP/IP gives 50, to another link 100.
  if (link != store.m_iPort) {
    store.m_iTransmissionInterval = link == static_cast<std::int32_t>(kLinkTcpIp) ? 50 : 100;
    if (sheet_ != nullptr) {
      // The Advanced page has to show the new interval too, or it would write its old one back
      // when applied.
      sheet_->AdvancedPage().ShowTransmissionInterval(store.m_iTransmissionInterval);
    }
  }
  store.m_iPort = link;
  store.m_iIPport00 = m_iIPPort;
  if (const SystemItem* item = SystemOf(system_->GetSelectedData())) {
    store.m_iSystem = item->system;
    store.m_byIsMorvaVostrim = item->subType;
  }
  store.m_strCAPIDLL = m_strCapiDll;
  if (!CGenFuncs::IsDialString(m_strCallNumber)) {
    widgets::AppMessageBox(widgets::LoadString(IDS_CALLNUMBER_CHARS));
    callNumber_->setFocus();
    widgets::GetSheetResult().bValid = 0;
    return false;
  }
  store.m_strUSBSaddr = m_strCallNumber;
  return true;
}

void CTspUiPage1::ApplySystemRules(bool withTrunkDefaults) {
  if (system_->currentIndex() < 0) return;
  const std::uint32_t data = system_->GetSelectedData();
  // Data outside 1 to 10 is ignored, so neither the rules nor the trunk defaults touch anything.
  if (data < 1 || data > 10) return;
  const SystemRule rule = RuleOf(data);
  if (sheet_ != nullptr) sheet_->EnableNodesTab(rule.multiNode);
  if (rule.port != nullptr) ipPort_->setText(rule.port);
  // Selecting by code does not raise activated, which is why ApplyLinkRules is called directly
  // below.
  if (rule.fixedTcpIp) link_->SelectByData(kLinkTcpIp);
  link_->setEnabled(!rule.fixedTcpIp);
  ApplyLinkRules();
  // This has to follow ApplyLinkRules, which enables both IP fields for TCP/IP. With the port
  // field disabled, DoDataExchange also skips its range check.
  if (rule.multiNode) {
    ipAddress_->setEnabled(false);
    ipPort_->setEnabled(false);
  }
  if (withTrunkDefaults) {
    provider::CXeltReg& store = settings_.Store();
    store.m_strTrunkLow = rule.trunkLow;
    store.m_strTrunkHigh = rule.trunkHigh;
    // The Advanced page applies its fields after this one: it must hold the new range.
    if (sheet_ != nullptr) sheet_->AdvancedPage().ShowTrunkCodes(rule.trunkLow, rule.trunkHigh);
  }
}

// Link 0 opens the call number and CAPI fields, links 1 to 8 the baud rate, and TCP/IP the address
// and port. Fields of the other kinds are disabled but keep their contents.
void CTspUiPage1::ApplyLinkRules() {
  const std::uint32_t link = link_->GetSelectedData();
  const bool s0 = link == 0;
  const bool serial = link >= 1 && link <= 8;
  const bool tcpIp = link == kLinkTcpIp;
  for (QWidget* control : {static_cast<QWidget*>(callNumber_), static_cast<QWidget*>(capiDll_),
                           static_cast<QWidget*>(capiController_)}) {
    control->setEnabled(s0);
  }
  baud_->setEnabled(serial);
  ipAddress_->setEnabled(tcpIp);
  ipPort_->setEnabled(tcpIp);
}

void CTspUiPage1::OnConfigImport() {
  // Without a successful import the controls stay untouched, including input not yet applied.
  if (!ImportConfigFile(settings_, this)) return;
  Load();
  ApplySystemRules(false);
}

void CTspUiPage1::OnConfigExport() {
  // The export works from the settings, so the controls are stored first. Input that is refused
  // stops the export.
  if (!ApplyToStore()) return;
  ExportConfigFile(settings_, this);
}

bool CTspUiPage1::OnSetActive() {
  Load();
  return PropertyPage::OnSetActive();
}

bool CTspUiPage1::OnKillActive() {
  // Refused input ends the call before the base class is told, and false reports that the page is
  // not to be left.
  if (!ApplyToStore()) return false;
  return PropertyPage::OnKillActive();
}

bool CTspUiPage1::OnApply() {
  if (!ApplyToStore()) return false;
  return PropertyPage::OnApply();
}

void CTspUiPage1::MarkModified() {
  SetModified(true);
  settings_.m_bModified = 1;
}

}  // namespace korvane::provider_ui
