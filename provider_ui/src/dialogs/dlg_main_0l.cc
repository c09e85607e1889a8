/*
 * Drives the main settings dialog, moving values between its controls, its own members and the
 * registry-backed store. OnInitDialog binds and reads the store, then fills the lists before
 * selecting from them, and UpdateData carries text between members and controls through
 * DoDataExchange. Choosing a system selects the TCP/IP link and may preset port and trunk codes,
 * and user edits raise m_bModified in the shared CSettings. Apply asks, checks the input in
 * StoreValues and only then writes the registry. OK runs the same path and reads the outcome from
 * the shared sheet result, so bValid must be set before OnApplyButton runs.
 */
#include "korvane/provider_ui/dlg_main_0l.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

#include "korvane/provider_ui/about_dlg.h"
#include "korvane/provider_ui/config_transfer.h"
#include "korvane/provider_ui/deliverable_files.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/help_browser.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/process_launcher.h"
#include "korvane/widgets/sheet_result.h"

namespace korvane::provider_ui {
namespace {

using widgets::SetControlId;
using widgets::UiText;

// These ids belong to the labels only. The inputs beside them carry their own ids, which
// DoDataExchange and GetDlgItem use.
constexpr int IDC_CALLNUMBER_LABEL = 1027, IDC_NAME_LABEL = 1028, IDC_USBS_LABEL = 1108,
              IDC_CAPI_DLL_LABEL = 1109, IDC_CAPI_CONTROLLER_LABEL = 1110,
              IDC_IP_ADDRESS_LABEL = 1111, IDC_IP_PORT_LABEL = 1112, IDC_TRUNK_LOW_LABEL = 1113,
              IDC_TRUNK_HIGH_LABEL = 1114;

// The two ends of the link range. FillLists counts from 0 to 9 and adds each number to
// IDS_LINK_S0, so the ten link strings need consecutive ids in this order.
constexpr std::uint32_t kLinkS0 = 0, kLinkTcpIp = 9;

// The system list, in its order: string id and "SystemUI".
constexpr struct {
  unsigned stringId;
  // Kept as the list entry's data and stored as m_iSystemUI, so reordering the rows does not
  // change the meaning of stored settings. The first row is also the fallback in LoadFromStore.
  std::uint32_t system;
} kSystems[] = {{IDS_SYSTEM_QVR, 3},     {IDS_SYSTEM_PIMSEL, 2},  {IDS_SYSTEM_WEXLY, 6},
                {IDS_SYSTEM_KESTRIN, 5}, {IDS_SYSTEM_VOSTRIM, 4}, {IDS_SYSTEM_FENMORA, 7}};

// What choosing a system presets: the trunk access code range (null: unchanged) and port.
struct SystemDefaults {
  // Set or null together with trunkHigh: OnSelchangeSystem tests only this one before copying
  // both.
  const char* trunkLow;
  const char* trunkHigh;
  int port;
};

// Each system in kSystems has a case here. A new one without a case yields nullopt, and choosing
// it leaves port and trunk codes as they were.
std::optional<SystemDefaults> DefaultsOf(std::uint32_t system) {
  switch (system) {
    case 2:
      return SystemDefaults{"801", "816", 7001};
    case 3:
      return SystemDefaults{nullptr, nullptr, 8001};
    case 4:
      return SystemDefaults{"7801", "7920", 7001};
    case 5:
    case 6:
      return SystemDefaults{"7801", "7840", 7001};
    case 7:
      return SystemDefaults{"##700", "##949", 8800};
    default:
      return std::nullopt;
  }
}

// The pattern also matches an empty field, so the user can clear it. The edit owns its validator,
// which is deleted with it.
QLineEdit* DigitsOnly(QLineEdit* edit) {
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

// An id of -1 means the label gets no control id.
QLabel* Label(QWidget* parent, const char* english, const char* german, int id = -1) {
  auto* label = new QLabel(UiText(english, german), parent);
  if (id != -1) SetControlId(label, id);
  return label;
}

}  // namespace

CDlgMain0L::CDlgMain0L(QWidget* parent) : Dialog(parent) {
  setObjectName(QString::number(IDD));
  setWindowTitle("Palvex TAPI Kedmar V2.0");
  BuildControls();
}

void CDlgMain0L::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);

  auto* fields = new QGridLayout;
  top->addLayout(fields, 3);
  int row = 0;
  // Hidden rows are still created and take a row number, because DoDataExchange and the connect
  // loop below look their controls up by id.
  auto addRow = [&](QLabel* label, QWidget* control, bool hidden = false) {
    fields->addWidget(label, row, 0);
    fields->addWidget(control, row, 1);
    if (hidden) {
      label->setVisible(false);
      control->setVisible(false);
    }
    ++row;
  };
  system_ = SetControlId(new widgets::CDataComboBox(this), IDC_SYSTEM);
  addRow(Label(this, "System:", "System:"), system_);
  link_ = SetControlId(new widgets::CDataComboBox(this), IDC_LINK);
  addRow(Label(this, "CSTA link:", "CSTA-Link:"), link_);
  addRow(Label(this, "Call number:", "Rufnummer:", IDC_CALLNUMBER_LABEL),
         SetControlId(new QLineEdit(this), IDC_CALLNUMBER));
  addRow(Label(this, "Name:", "Name:", IDC_NAME_LABEL),
         SetControlId(new QLineEdit(this), IDC_NAME));
  addRow(Label(this, "USBS Call number:", "USBSRufnummer:", IDC_USBS_LABEL),
         SetControlId(new QLineEdit(this), IDC_USBS), true);
  addRow(Label(this, "CAPI DLL:", "CAPI-DLL:", IDC_CAPI_DLL_LABEL),
         SetControlId(new QLineEdit(this), IDC_CAPI_DLL), true);
  addRow(Label(this, "CAPI controller:", "CAPI-Controller:", IDC_CAPI_CONTROLLER_LABEL),
         DigitsOnly(SetControlId(new QLineEdit(this), IDC_CAPI_CONTROLLER)), true);
  ipAddress_ = SetControlId(new widgets::IpAddressEdit(this), IDC_IP_ADDRESS);
  addRow(Label(this, "IP address:", "IP-Adresse:", IDC_IP_ADDRESS_LABEL), ipAddress_);
  addRow(Label(this, "IP port:", "IP-Port:", IDC_IP_PORT_LABEL),
         DigitsOnly(SetControlId(new QLineEdit(this), IDC_IP_PORT)));
  addRow(Label(this, "Trunk access code start:", "Ltg. Kennzahl Start:", IDC_TRUNK_LOW_LABEL),
         SetControlId(new QLineEdit(this), IDC_TRUNK_LOW), true);
  addRow(Label(this, "Trunk access code end:", "Ltg. Kennzahl Ende:", IDC_TRUNK_HIGH_LABEL),
         SetControlId(new QLineEdit(this), IDC_TRUNK_HIGH), true);
  trace_ = SetControlId(new QCheckBox("Trace", this), IDC_TRACE);
  // The trace box has no label, so it skips addRow and advances the row itself. The empty row
  // after it then takes the spare height and keeps the fields at the top.
  fields->addWidget(trace_, row++, 1);
  fields->setRowStretch(row, 1);

  auto* right = new QVBoxLayout;
  top->addLayout(right, 2);
  auto* versionRow = new QHBoxLayout;
  versionRow->addWidget(new QLabel("Version:", this));
  version_ = SetControlId(new QLabel(this), IDC_VERSION);
  versionRow->addWidget(version_, 1);
  right->addLayout(versionRow);
  auto* group = new QGroupBox(this);
  auto* groupLayout = new QGridLayout(group);
  const struct {
    const char* label;
    int id;
  } versions[] = {{"TSP-Version:", IDC_TSP_VERSION},
                  {"UI-Version:", IDC_UI_VERSION},
                  {"ASN1-Version:", IDC_ASN1_VERSION},
                  {"LIB2-Version:", IDC_LIB2_VERSION},
                  {"LIB3-Version:", IDC_LIB3_VERSION}};
  int versionLine = 0;
  for (const auto& v : versions) {
    auto* label = new QLabel(v.label, group);
    auto* value = SetControlId(new QLabel(group), v.id);
    label->setEnabled(false);
    value->setEnabled(false);
    groupLayout->addWidget(label, versionLine, 0);
    groupLayout->addWidget(value, versionLine, 1);
    // The LIB2 row keeps its place in the grid but is not shown, and ShowVersions sets no text for
    // it.
    if (v.id == IDC_LIB2_VERSION) {
      label->setVisible(false);
      value->setVisible(false);
    }
    ++versionLine;
  }
  right->addWidget(group);
  auto* icon = SetControlId(new QLabel(this), IDC_ICON);
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  right->addWidget(icon, 0, Qt::AlignHCenter);
  right->addStretch(1);

  auto* frame = SetControlId(new QFrame(this), IDC_FRAME);
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* buttons = new QHBoxLayout(frame);
  auto button = [&](const char* english, const char* german, int id) {
    auto* b = SetControlId(new QPushButton(UiText(english, german), frame), id);
    // Without this, a focused push button in a dialog would become the default and take the Enter
    // key from OK.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  button("&OK", "OK", widgets::IDOK)->setDefault(true);
  apply_ = button("&Apply", "&Übernehmen", IDC_APPLY);
  connect(apply_, &QPushButton::clicked, this, [this] { OnApplyButton(); });
  connect(button("Config I&mport", "Konfig &Import", IDC_IMPORT), &QPushButton::clicked, this,
          [this] { OnConfigImport(); });
  connect(button("Config E&xport", "Konfig &Export", IDC_EXPORT), &QPushButton::clicked, this,
          [this] { OnConfigExport(); });
  connect(button("I&nfo", "I&nfo", IDC_INFO), &QPushButton::clicked, this, [this] { OnInfo(); });
  connect(button("&Help", "&Hilfe", IDC_HELP), &QPushButton::clicked, this,
          [this] { OnHelpButton(); });
  button("&Cancel", "Abbrechen", widgets::IDCANCEL);
  layout->addWidget(frame);

  // Only what the user does counts as a change, never the filling of the controls.
  connect(system_, &QComboBox::activated, this, [this] { OnSelchangeSystem(); });
  connect(link_, &QComboBox::activated, this, [this] { OnSelchangeLink(); });
  connect(ipAddress_, &widgets::IpAddressEdit::fieldChanged, this, [this] { OnFieldChanged(); });
  for (const int id : {IDC_CALLNUMBER, IDC_NAME, IDC_USBS, IDC_CAPI_DLL, IDC_CAPI_CONTROLLER,
                       IDC_IP_PORT, IDC_TRUNK_LOW, IDC_TRUNK_HIGH}) {
    // textEdited, unlike textChanged, stays silent on setText, so UpdateData(false) can refill the
    // fields without raising m_bModified. The cast relies on each listed id belonging to a
    // QLineEdit.
    connect(static_cast<QLineEdit*>(GetDlgItem(id)), &QLineEdit::textEdited, this,
            [this] { OnFieldChanged(); });
  }
  connect(trace_, &QCheckBox::clicked, this, [this] { OnFieldChanged(); });
}

// Binds the store first, since the later steps all read from it. If it is not registry-backed or
// cannot be read, the user gets a message and the dialog ends with 0 before any control is filled.
bool CDlgMain0L::OnInitDialog() {
  widgets::SetTopmost(*this);
  widgets::SetMessageBoxCaption("TSP");
  provider::CXeltReg& bound = CSettings::GetInstance()->Store();
  // The downcast relies on IsRegistryBacked being true only for a COLMReg. Otherwise store_ stays
  // null, and the test below stops before calling through it.
  store_ = bound.IsRegistryBacked() ? static_cast<provider::COLMReg*>(&bound) : nullptr;
  if (store_ == nullptr || !store_->ReadRegistry() || store_->m_bReadFailed != 0) {
    widgets::AppMessageBox(LoadUiString(IDS_REGISTRY_READ_FAILED), widgets::MB_ICONERROR);
    EndDialog(0);
    return true;
  }
  // A key without a port leaves it to the system's default below.
  std::uint32_t port = 0;
  // Only the result code matters here and the value read is dropped. A missing key or entry sets
  // the stored port to 0, which LoadFromStore replaces with 8001 for system 3 and 7001 for the
  // others.
  if (const auto key = store_->OpenProviderKey(); !key || key->QueryDword("IPport00", &port) != 0) {
    store_->m_iIPport00 = 0;
  }
  Dialog::OnInitDialog();
  QFont bold = version_->font();
  bold.setBold(true);
  bold.setPixelSize(12);
  version_->setFont(bold);
  ShowVersions();
  m_strCallNumber = store_->GetStationID(stationIndex_);
  m_strName = store_->GetStationName(stationIndex_);
  // Not shown in the dialog. It is kept so that StoreValues can hand it back unchanged to
  // SetStation.
  stationFlag_ = store_->GetStationFlag(stationIndex_);
  FillLists();
  // The user cannot pick a link, because UpdateLinkForSystem derives it from the system.
  link_->setEnabled(false);
  LoadFromStore();
  // Must follow LoadFromStore, which selects the system this reads. It replaces the link selected
  // from the store with TCP/IP.
  UpdateLinkForSystem();
  // UpdateFieldsForLink has just enabled Apply as a side effect. Nothing has been edited yet, so
  // it is switched off again after that call.
  apply_->setEnabled(false);
  UpdateData(false);
  return true;
}

void CDlgMain0L::ShowVersions() {
  std::string product;
  store_->ReadRegString("ITILVersion", product);
  // The registry's version text wins, and the provider file's version stands in when it is empty.
  // The text reaches its label through DoDataExchange, while the labels below are set directly.
  versionText_ = product.empty() ? CGenFuncs::GetFileVersion(kProviderFile) : product;
  const struct {
    int id;
    std::string text;
  } values[] = {{IDC_TSP_VERSION, CGenFuncs::GetFileVersion(kProviderFile)},
                {IDC_UI_VERSION, CGenFuncs::GetFileVersion(kUiLibraryFile)},
                {IDC_ASN1_VERSION, CGenFuncs::GetFileVersion(kLinkServerFile)},
                {IDC_LIB3_VERSION, store_->m_strAsnel3Version}};
  for (const auto& v : values) {
    static_cast<QLabel*>(GetDlgItem(v.id))->setText(QString::fromStdString(v.text));
  }
}

// Both lists are cleared first, so a second call does not double the entries. It must run before
// LoadFromStore, whose SelectByData searches the items added here.
void CDlgMain0L::FillLists() {
  system_->clear();
  for (const auto& s : kSystems) system_->AddItem(LoadUiString(s.stringId), s.system);
  link_->clear();
  for (std::uint32_t link = kLinkS0; link <= kLinkTcpIp; ++link) {
    link_->AddItem(LoadUiString(IDS_LINK_S0 + link), link);
  }
}

// Runs in both directions: controls to members when saving, members to controls otherwise. Each
// validation follows the exchange of its own member, so that it tests the value just read.
void CDlgMain0L::DoDataExchange(widgets::DataExchange& dx) {
  widgets::ExchangeText(dx, IDC_CAPI_DLL, m_strCAPIDLL);
  widgets::ExchangeText(dx, IDC_CAPI_CONTROLLER, m_iCAPIcontroller);
  // On saving, 999 passes and 1000 fails.
  widgets::ValidateMinMax(dx, m_iCAPIcontroller, 0, 999);
  widgets::ExchangeText(dx, IDC_IP_PORT, m_iIPport);
  widgets::ExchangeText(dx, IDC_USBS, m_strUSBSaddr);
  widgets::ValidateMaxChars(dx, m_strUSBSaddr, 12);
  widgets::ExchangeText(dx, IDC_TRUNK_LOW, m_strTrunkLow);
  widgets::ExchangeText(dx, IDC_TRUNK_HIGH, m_strTrunkHigh);
  widgets::ExchangeText(dx, IDC_NAME, m_strName);
  widgets::ExchangeText(dx, IDC_CALLNUMBER, m_strCallNumber);
  // Twelve characters are also what FillDeviceConfig can carry, its 13-byte field less the closing
  // zero.
  widgets::ValidateMaxChars(dx, m_strCallNumber, 12);
  widgets::ExchangeText(dx, IDC_VERSION, versionText_);
  // The trace flag has no member of its own and goes straight to and from the store. The null test
  // covers an exchange that runs while no store is bound.
  if (dx.PrepareControl(IDC_TRACE) != nullptr && store_ != nullptr) {
    if (dx.saveAndValidate()) {
      store_->m_iTrace = trace_->isChecked() ? 1 : 0;
    } else {
      trace_->setChecked(store_->m_iTrace != 0);
    }
  }
}

// Copies the store into members and controls. It serves both the opening of the dialog and a
// config import, and the closing UpdateData(false) makes the members visible.
void CDlgMain0L::LoadFromStore() {
  m_iCAPIcontroller = store_->m_iCAPIcontroller;
  ipAddress_->SetAddress(store_->m_dwIPaddress00);
  // Port 0 means none is set. The default goes into the store as well as the dialog: system 3 gets
  // 8001, any other 7001.
  if (store_->m_iIPport00 == 0) store_->m_iIPport00 = store_->m_iSystemUI == 3 ? 8001 : 7001;
  m_iIPport = store_->m_iIPport00;
  link_->SelectByData(static_cast<std::uint32_t>(store_->m_iPort));
  // A stored system that is not in the list falls back to the first entry, so that one is always
  // selected.
  if (system_->SelectByData(static_cast<std::uint32_t>(store_->m_iSystemUI)) == -1) {
    system_->setCurrentIndex(0);
  }
  m_strCAPIDLL = store_->m_strCAPIDLL;
  m_strUSBSaddr = store_->m_strUSBSaddr;
  m_strTrunkLow = store_->m_strTrunkLow;
  m_strTrunkHigh = store_->m_strTrunkHigh;
  UpdateData(false);
}

// Systems 2 to 7 all use TCP/IP, so link 9 is selected and the fields follow it. SelectByData does
// not emit activated, hence the direct call to UpdateFieldsForLink.
void CDlgMain0L::UpdateLinkForSystem() {
  const std::uint32_t system = system_->GetSelectedData();
  if (system < 2 || system > 7) return;
  link_->SelectByData(kLinkTcpIp);
  UpdateFieldsForLink();
}

// Enables the USBS and CAPI inputs for link 0 only, and the IP inputs for link 9 only. Any other
// link disables both groups. Enabling Apply is part of the job, and a caller that only fills the
// dialog has to undo it.
void CDlgMain0L::UpdateFieldsForLink() {
  const std::uint32_t link = link_->GetSelectedData();
  const bool s0 = link == kLinkS0;
  const bool tcpIp = link == kLinkTcpIp;
  for (const int id : {IDC_USBS, IDC_CAPI_DLL, IDC_CAPI_CONTROLLER}) GetDlgItem(id)->setEnabled(s0);
  for (const int id : {IDC_IP_ADDRESS, IDC_IP_PORT}) GetDlgItem(id)->setEnabled(tcpIp);
  apply_->setEnabled(true);
}

void CDlgMain0L::OnSelchangeSystem() {
  // Collects what the user has typed before UpdateData(false) below rewrites the controls from the
  // members. Without it, a freshly typed name would revert to its old value.
  UpdateData(true);
  UpdateLinkForSystem();
  // Choosing system 4 sets the trunk range to 7801 to 7920 and the port to 7001. Choosing system 3
  // sets port 8001 and keeps the range.
  if (const auto defaults = DefaultsOf(system_->GetSelectedData())) {
    if (defaults->trunkLow != nullptr) {
      m_strTrunkLow = defaults->trunkLow;
      m_strTrunkHigh = defaults->trunkHigh;
    }
    m_iIPport = defaults->port;
  }
  UpdateData(false);
  OnFieldChanged();
}

void CDlgMain0L::OnSelchangeLink() {
  UpdateFieldsForLink();
  OnFieldChanged();
}

void CDlgMain0L::OnFieldChanged() {
  // This flag decides whether OnApplyButton asks and saves at all, so each handler for a user
  // change has to end up here.
  CSettings::GetInstance()->m_bModified = 1;
  apply_->setEnabled(true);
}

void CDlgMain0L::Complain(unsigned stringId, int focusId) {
  widgets::AppMessageBox(LoadUiString(stringId), widgets::MB_ICONEXCLAMATION);
  if (QWidget* control = GetDlgItem(focusId)) control->setFocus();
}

// Moves the dialog's values into the store in memory and returns false if a check fails. The
// registry is not written here; OnApplyButton does that after a true result. Values accepted
// before a failed check stay in the store.
bool CDlgMain0L::StoreValues() {
  if (!UpdateData(true)) return false;
  store_->m_iCAPIcontroller = m_iCAPIcontroller;
  std::uint32_t address = 0;
  ipAddress_->GetAddress(&address);
  // The restart message appears only when the address differs. Since the store takes the new
  // address first, applying again without a further change stays quiet.
  if (address != store_->m_dwIPaddress00) {
    store_->m_dwIPaddress00 = address;
    widgets::AppMessageBox(LoadUiString(IDS_RESTART_NEEDED), widgets::MB_ICONINFORMATION);
  }
  store_->m_iIPport00 = m_iIPport;
  store_->m_iPort = static_cast<std::int32_t>(link_->GetSelectedData());
  const auto system = static_cast<std::int32_t>(system_->GetSelectedData());
  store_->m_iSystemUI = system;
  // The provider runs every system of this dialog as node type 2.
  store_->m_iSystem = system >= 3 && system <= 7 ? 2 : system;
  store_->m_strCAPIDLL = m_strCAPIDLL;
  store_->m_strTrunkLow = m_strTrunkLow;
  store_->m_strTrunkHigh = m_strTrunkHigh;

  // From here a failed check only clears the result and the rest still run, so the user hears of
  // several problems in one pass.
  bool result = true;
  if (CGenFuncs::IsDialString(m_strUSBSaddr)) {
    store_->m_strUSBSaddr = m_strUSBSaddr;
  } else {
    Complain(IDS_CALLNUMBER_CHARS, IDC_CALLNUMBER);
    result = false;
  }
  const bool callNumberOk = CGenFuncs::IsDialString(m_strCallNumber);
  if (!callNumberOk) {
    Complain(IDS_CALLNUMBER_CHARS, IDC_CALLNUMBER);
    result = false;
  }
  // Station 1 is also kept in the store's single-station fields, which FillDeviceConfig copies out
  // for TUISPI_lineConfigDialogEdit.
  if (stationIndex_ == 1) {
    store_->m_strStationName = m_strName;
    if (callNumberOk) store_->m_strStationID = m_strCallNumber;
  }
  // A call number that failed its check is never written.
  if (callNumberOk && !m_strCallNumber.empty() && !m_strName.empty()) {
    store_->SetStation(stationIndex_, m_strCallNumber, m_strName, stationFlag_);
  }
  if (m_strCallNumber.empty()) {
    Complain(IDS_CALLNUMBER_EMPTY, IDC_CALLNUMBER);
    result = false;
  }
  if (m_strName.empty()) {
    Complain(IDS_NAME_EMPTY, IDC_NAME);
    result = false;
  }
  return result;
}

// Saves only when something was modified and the user agrees. With no change, or after a No, it
// returns without touching bValid, so OK still closes the dialog and writes nothing.
void CDlgMain0L::OnApplyButton() {
  CSettings& settings = *CSettings::GetInstance();
  settings.m_bSaveConfirmed = 0;
  if (settings.m_bModified != 0) {
    if (widgets::AppMessageBox(LoadUiString(IDS_SAVE_QUESTION),
                               widgets::MB_YESNO | widgets::MB_ICONQUESTION) == widgets::IDYES) {
      settings.m_bSaveConfirmed = 1;
    }
    settings.m_bAsked = 1;
  }
  if (settings.m_bSaveConfirmed == 0) return;
  if (!StoreValues()) {
    // The changes are still unsaved: Apply and the flag stay, so OK asks again.
    widgets::GetSheetResult().bValid = 0;
    return;
  }
  store_->WriteRegistry();
  // EndDialog(0) has ended the dialog by the time control returns to OnOK, which tests IsEnding so
  // as not to end it again with IDOK.
  if (store_->m_bWriteFailed != 0) {
    widgets::AppMessageBox(LoadUiString(IDS_REGISTRY_WRITE_FAILED), widgets::MB_ICONERROR);
    EndDialog(0);
  }
  apply_->setEnabled(false);
  settings.m_bModified = 0;
}

// bValid starts at 1 and OnApplyButton clears it when a check fails. The dialog then stays open
// for the user to correct the input.
void CDlgMain0L::OnOK() {
  widgets::GetSheetResult().bValid = 1;
  OnApplyButton();
  if (widgets::GetSheetResult().bValid != 0 && !IsEnding()) EndDialog(widgets::IDOK);
}

void CDlgMain0L::OnConfigImport() {
  if (!ImportConfigFile(*CSettings::GetInstance(), this)) return;
  // The import works on the settings behind store_, so the controls have to be reloaded to show
  // the new values.
  LoadFromStore();
}

void CDlgMain0L::OnConfigExport() {
  // The export takes its data from the settings, so the dialog's current input goes there first.
  // Input that fails a check stops the export.
  if (!StoreValues()) return;
  ExportConfigFile(*CSettings::GetInstance(), this);
}

void CDlgMain0L::OnInfo() { CAboutDlg(this).DoModal(); }

std::string CDlgMain0L::HelpPage() const {
  std::string language;
  // F1 and Help can arrive without a bound store. The language then stays empty and
  // HelpLanguageFolder chooses the folder from that.
  if (store_ != nullptr) store_->ReadRegString("SetupUserLng", language);
  return "/Help/Palvex TAPI/" + widgets::HelpLanguageFolder(language) +
         "/Kedmar/index.htm?single=true&context=tapikedmar&topic=IDD_DLGMAIN_OL";
}

std::vector<std::string> CDlgMain0L::HelpCommand() const {
  return widgets::HelpPageCommand(HelpPage());
}

void CDlgMain0L::OnHelpButton() { widgets::ShowHelpPage(HelpCommand(), HelpPage()); }

void CDlgMain0L::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OnHelpButton();
    // Accepting the event keeps F1 from travelling on to the parent widget.
    event->accept();
    return;
  }
  Dialog::keyPressEvent(event);
}

}  // namespace korvane::provider_ui
