/*
 * Edits the advanced provider parameters through string members that stand between the input
 * fields and the store. Load copies store to members to fields; ApplyToStore goes the other way,
 * checks the values and runs when the page is left or applied and before an export. The
 * synchronisation port and the trace switch skip the members and are exchanged with the store
 * directly. On activation the system type decides which fields can be edited.
 */
#include "korvane/provider_ui/tsp_ui_page3.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cstdlib>
#include <optional>

#include "korvane/provider_ui/config_transfer.h"
#include "korvane/provider_ui/dlg_change_pwd.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/sheet_result.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

using widgets::SetControlId;
using widgets::UiText;

// English and German label by position. The order must match kTimingIds, timings_, m_strTimings
// and TimingValues, since one index runs through all of them; a swap here would label the wrong
// store value.
constexpr const char* kTimingLabels[6][2] = {
    {"Heartbeat period (s):", "Heartbeat Periode (s):"},
    {"Heartbeat timeout (s):", "Heartbeat Timeout (s):"},
    {"Consistency check (s):", "Konsistenztest Periode (s):"},
    {"CSTA reestablish period (s):", "CSTA Reestablish Periode (s):"},
    {"CSTA invoke timeout (s):", "CSTA Invoke Timeout (s):"},
    {"Transmission interval (ms):", "Transmission Intervall (ms):"},
};

// Which fields a system lets the user edit; an empty rule changes nothing.
struct EnablingRule {
  bool csta2Password;
  bool csta3Password;
  bool trunkCodes;
  bool cstaUser;
  bool rca;
};

// Sub type 0 leaves the choice to the system number; sub types 1 to 5 decide alone. So (0, 3) and
// (2, any system) give the same rule, and only sub type 4 switches the RCA fields off. Unknown
// values give no rule.
std::optional<EnablingRule> RuleOf(std::int32_t subType, std::int32_t system) {
  switch (subType) {
    case 0:
      switch (system) {
        case 1:
        case 4:
          return EnablingRule{true, false, true, false, true};
        case 2:
          return EnablingRule{false, true, true, true, true};
        case 3:
          return EnablingRule{false, true, false, true, true};
        case 5:
          return EnablingRule{false, true, false, false, true};
        default:
          return std::nullopt;
      }
    case 1:
    case 3:
    case 5:
      return EnablingRule{false, true, true, true, true};
    case 2:
      return EnablingRule{false, true, false, true, true};
    case 4:
      return EnablingRule{false, true, true, true, false};
    default:
      return std::nullopt;
  }
}

// The store's numbers as the fields show them, in the fields' order.
std::array<std::int32_t*, 6> TimingValues(provider::CXeltReg& store) {
  return {&store.m_iCheckInterval, &store.m_iCheckTimeOut,     &store.m_iGarbage,
          &store.m_iEstablishCSTA, &store.m_iMaxInvokeTimeOut, &store.m_iTransmissionInterval};
}

QLineEdit* Edit(QWidget* parent, int id, bool digitsOnly = false) {
  auto* edit = SetControlId(new QLineEdit(parent), id);
  if (digitsOnly) {
    // The pattern also accepts an empty field, which CheckRcaPorts needs for "no ports". The edit
    // owns the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  }
  return edit;
}

}  // namespace

CTspUiPage3::CTspUiPage3(CSettings& settings)
    : PropertyPage(UiText("Advanced", "Erweitert")),
      settings_(settings),
      rcaByIndex_(SetControlId(
          new QCheckBox(UiText("RCA choice by index", "Ansage-Auswahl durch Index"), this),
          IDC_RCA_BY_INDEX)),
      trace_(SetControlId(new QCheckBox("Trace", this), IDC_TRACE)) {
  setObjectName(QString::number(IDD));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(UiText("Parameters", "Parameter"), this);
  auto* grid = new QGridLayout(group);
  for (std::size_t i = 0; i < timings_.size(); ++i) {
    timings_[i] = SetControlId(new QComboBox(group), kTimingIds[i]);
    timings_[i]->setEditable(true);
    // Three rows with two label and field pairs each: i = 4 lands in row 1, with its label in
    // column 2 and its box in column 3.
    const int row = static_cast<int>(i % 3);
    const int column = static_cast<int>(i / 3) * 2;
    grid->addWidget(new QLabel(UiText(kTimingLabels[i][0], kTimingLabels[i][1]), group), row,
                    column);
    grid->addWidget(timings_[i], row, column + 1);
    // Here and below the signals are those sent for user input only. Values set by code, as in
    // Load or ApplyEnablingRules, therefore do not mark the settings as modified.
    connect(timings_[i], &QComboBox::activated, this, [this] { MarkModified(); });
    connect(timings_[i]->lineEdit(), &QLineEdit::textEdited, this, [this] { MarkModified(); });
  }
  const struct {
    const char* english;
    const char* german;
    QWidget* control;
    // Hidden controls are still created, because the data exchange, the checks and the enabling
    // rules look them up by id.
    bool hidden;
  } rows[] = {
      {"Trunk access code start:", "Ltg. Kennzahl Start:", Edit(group, IDC_TRUNK_LOW), true},
      {"Trunk access code end:", "Ltg. Kennzahl Ende:", Edit(group, IDC_TRUNK_HIGH), true},
      {"CSTA2 password:", "CSTA2-Kennwort:", Edit(group, IDC_CSTA2_PASSWORD), true},
      {"CSTA3 password:", "CSTA3-Kennwort:", Edit(group, IDC_CSTA3_PASSWORD), false},
      {"CSTA3 user:", "CSTA3-Benutzer:", Edit(group, IDC_CSTA_USER), false},
      {"RCA port start:", "Ansage-Port Start:", Edit(group, IDC_RCA_LOW, true), false},
      {"RCA port end:", "Ansage-Port Ende:", Edit(group, IDC_RCA_HIGH, true), false},
      {"IP port data synchronisation:", "IP-Port Datensynchronisation:", Edit(group, IDC_SYNC_PORT),
       false},
  };
  // The timing fields take up rows 0 to 2 of the same grid.
  int row = 3;
  for (const auto& r : rows) {
    auto* label = new QLabel(UiText(r.english, r.german), group);
    grid->addWidget(label, row, 0);
    grid->addWidget(r.control, row++, 1);
    label->setVisible(!r.hidden);
    r.control->setVisible(!r.hidden);
  }
  grid->addWidget(rcaByIndex_, row++, 1);
  grid->addWidget(trace_, row, 1);
  layout->addWidget(group);
  for (const int id : {IDC_CSTA2_PASSWORD, IDC_CSTA3_PASSWORD}) {
    qobject_cast<QLineEdit*>(GetDlgItem(id))->setEchoMode(QLineEdit::Password);
  }
  // The member is passed by reference, so one handler serves both passwords and changes the right
  // one.
  connect(qobject_cast<QLineEdit*>(GetDlgItem(IDC_CSTA2_PASSWORD)), &QLineEdit::textEdited, this,
          [this] { OnPasswordEdited(IDC_CSTA2_PASSWORD, m_strPassWord); });
  connect(qobject_cast<QLineEdit*>(GetDlgItem(IDC_CSTA3_PASSWORD)), &QLineEdit::textEdited, this,
          [this] { OnPasswordEdited(IDC_CSTA3_PASSWORD, m_strAMHOSTpassword); });
  for (const int id :
       {IDC_TRUNK_LOW, IDC_TRUNK_HIGH, IDC_RCA_LOW, IDC_RCA_HIGH, IDC_SYNC_PORT, IDC_CSTA_USER}) {
    connect(qobject_cast<QLineEdit*>(GetDlgItem(id)), &QLineEdit::textEdited, this,
            [this] { MarkModified(); });
  }
  connect(rcaByIndex_, &QCheckBox::clicked, this, [this] { MarkModified(); });
  connect(trace_, &QCheckBox::clicked, this, [this] { MarkModified(); });

  AddConfigTransferButtons(
      layout, this, IDC_IMPORT, IDC_EXPORT, [this] { OnConfigImport(); },
      [this] { OnConfigExport(); });
  layout->addStretch(1);
}

// Runs in both directions: fields to members when saving, members to fields otherwise. The length
// limits are 5 characters for timings and 12 for trunk codes.
void CTspUiPage3::DoDataExchange(widgets::DataExchange& dx) {
  for (std::size_t i = 0; i < kTimingIds.size(); ++i) {
    widgets::ExchangeText(dx, kTimingIds[i], m_strTimings[i]);
    widgets::ValidateMaxChars(dx, m_strTimings[i], 5);
  }
  widgets::ExchangeText(dx, IDC_TRUNK_LOW, m_strTrunkLow);
  widgets::ValidateMaxChars(dx, m_strTrunkLow, 12);
  widgets::ExchangeText(dx, IDC_TRUNK_HIGH, m_strTrunkHigh);
  widgets::ValidateMaxChars(dx, m_strTrunkHigh, 12);
  widgets::ExchangeText(dx, IDC_CSTA2_PASSWORD, m_strPassWord);
  widgets::ExchangeText(dx, IDC_CSTA3_PASSWORD, m_strAMHOSTpassword);
  widgets::ExchangeText(dx, IDC_CSTA_USER, m_strCSTAUser);
  widgets::ExchangeText(dx, IDC_RCA_LOW, m_strRCALow);
  widgets::ExchangeText(dx, IDC_RCA_HIGH, m_strRCAHigh);
  // The synchronisation port and the trace switch are the store's own, both ways.
  provider::CXeltReg& store = settings_.Store();
  // No member in between: a save writes the port to the store at once, before ApplyToStore runs
  // its own checks.
  widgets::ExchangeText(dx, IDC_SYNC_PORT, store.m_iTSPSyncPort);
  if (dx.saveAndValidate()) {
    m_bRCAByIndex = rcaByIndex_->isChecked();
    store.m_iTrace = trace_->isChecked() ? 1 : 0;
  } else {
    rcaByIndex_->setChecked(m_bRCAByIndex);
    trace_->setChecked(store.m_iTrace != 0);
  }
}

bool CTspUiPage3::OnInitDialog() {
  for (QComboBox* combo : timings_) {
    // Gives 60 choices, from 5 to 300. The boxes are editable, so a stored value outside the list,
    // such as 7, can still be shown and typed.
    for (int seconds = 5; seconds <= 300; seconds += 5) combo->addItem(QString::number(seconds));
  }
  Load();
  return true;
}

// Replaces whatever the fields hold, including input not yet stored. Switching pages loses
// nothing, because OnKillActive stores the fields before the page is left.
void CTspUiPage3::Load() {
  provider::CXeltReg& store = settings_.Store();
  const std::array<std::int32_t*, 6> values = TimingValues(store);
  for (std::size_t i = 0; i < values.size(); ++i) m_strTimings[i] = std::to_string(*values[i]);
  m_strTrunkLow = store.m_strTrunkLow;
  m_strTrunkHigh = store.m_strTrunkHigh;
  m_strPassWord = store.m_strPassWord;
  m_strAMHOSTpassword = store.m_strAMHOSTpassword;
  m_strCSTAUser = store.m_strCSTAUser;
  m_strRCALow = store.m_strMOH_RCA_Low;
  m_strRCAHigh = store.m_strMOH_RCA_High;
  m_bRCAByIndex = store.m_iRCAByIndex != 0;
  UpdateData(false);
}

bool CTspUiPage3::ApplyToStore() {
  if (!UpdateData(true)) {
    // The result is shared by the whole sheet, so a failure here is visible outside this page as
    // well as through the return value.
    widgets::GetSheetResult().bValid = 0;
    return false;
  }
  provider::CXeltReg& store = settings_.Store();
  // Every check runs; what passed is stored even when another failed.
  bool valid = CheckTimings();
  // The check stands to the left of && on purpose: with valid first, an earlier failure would skip
  // the call, and with it the message and the storing of good values.
  valid = CheckTrunkCodes() && valid;
  store.m_strPassWord = m_strPassWord;
  // The length is stored next to the password and has to change with it.
  store.m_iPassWordLength = static_cast<std::int32_t>(m_strPassWord.size());
  store.m_strAMHOSTpassword = m_strAMHOSTpassword;
  valid = CheckRcaPorts() && valid;
  store.m_iRCAByIndex = m_bRCAByIndex ? 1 : 0;
  store.m_strCSTAUser = m_strCSTAUser;
  if (!valid) widgets::GetSheetResult().bValid = 0;
  return valid;
}

// A refused field keeps its old store value while the others are written. The loop goes on after a
// failure, so with several bad fields the focus ends on the last one.
bool CTspUiPage3::CheckTimings() {
  const std::array<std::int32_t*, 6> values = TimingValues(settings_.Store());
  bool valid = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (CGenFuncs::IsAllDigits(m_strTimings[i])) {
      *values[i] = static_cast<std::int32_t>(std::strtol(m_strTimings[i].c_str(), nullptr, 10));
    } else {
      widgets::AppMessageBox(widgets::LoadString(IDS_PLAUSIBILITY));
      timings_[i]->setFocus();
      valid = false;
    }
  }
  return valid;
}

bool CTspUiPage3::CheckTrunkCodes() {
  provider::CXeltReg& store = settings_.Store();
  // References tie each text to its place in the store, and each code is stored on its own. The
  // end comes first, so when both are refused the focus ends on the start field.
  const struct {
    const std::string& text;
    std::string& stored;
    int id;
  } codes[] = {{m_strTrunkHigh, store.m_strTrunkHigh, IDC_TRUNK_HIGH},
               {m_strTrunkLow, store.m_strTrunkLow, IDC_TRUNK_LOW}};
  bool valid = true;
  for (const auto& code : codes) {
    if (CGenFuncs::IsDialString(code.text)) {
      code.stored = code.text;
    } else {
      widgets::AppMessageBox(widgets::LoadString(IDS_CALLNUMBER_CHARS));
      GetDlgItem(code.id)->setFocus();
      valid = false;
    }
  }
  return valid;
}

bool CTspUiPage3::CheckRcaPorts() {
  QWidget* start = GetDlgItem(IDC_RCA_LOW);
  // Exactly one empty end is refused. When both are empty, strtol gives 0 for each, the order
  // check passes and the store gets two empty strings.
  if (m_strRCALow.empty() != m_strRCAHigh.empty()) {
    widgets::AppMessageBox(widgets::LoadString(IDS_RCA_BOTH_OR_NONE));
    start->setFocus();
    return false;
  }
  // Equal ends are a range of one port.
  if (std::strtol(m_strRCAHigh.c_str(), nullptr, 10) <
      std::strtol(m_strRCALow.c_str(), nullptr, 10)) {
    widgets::AppMessageBox(widgets::LoadString(IDS_RCA_ORDER));
    start->setFocus();
    return false;
  }
  provider::CXeltReg& store = settings_.Store();
  store.m_strMOH_RCA_Low = m_strRCALow;
  store.m_strMOH_RCA_High = m_strRCAHigh;
  return true;
}

// Without a rule all fields stay as they were, which may be the state set by an earlier rule.
void CTspUiPage3::ApplyEnablingRules() {
  const provider::CXeltReg& store = settings_.Store();
  const std::optional<EnablingRule> rule = RuleOf(store.m_byIsMorvaVostrim, store.m_iSystem);
  if (!rule) return;
  GetDlgItem(IDC_CSTA2_PASSWORD)->setEnabled(rule->csta2Password);
  GetDlgItem(IDC_CSTA3_PASSWORD)->setEnabled(rule->csta3Password);
  GetDlgItem(IDC_TRUNK_LOW)->setEnabled(rule->trunkCodes);
  GetDlgItem(IDC_TRUNK_HIGH)->setEnabled(rule->trunkCodes);
  GetDlgItem(IDC_CSTA_USER)->setEnabled(rule->cstaUser);
  for (const int id : {IDC_RCA_BY_INDEX, IDC_RCA_LOW, IDC_RCA_HIGH}) {
    GetDlgItem(id)->setEnabled(rule->rca);
  }
  // Without RCA ports the choice by index is forced on. This touches just the controls;
  // OnSetActive then reads them into the members, and the store follows with the next
  // ApplyToStore.
  if (!rule->rca) {
    rcaByIndex_->setChecked(true);
    qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCA_LOW))->clear();
    qobject_cast<QLineEdit*>(GetDlgItem(IDC_RCA_HIGH))->clear();
  }
}

// Usable before the page is created: the member is set first and the field only if it exists. The
// store is not touched, so the next Load puts the store's value back.
void CTspUiPage3::ShowTransmissionInterval(int milliseconds) {
  m_strTimings[5] = std::to_string(milliseconds);
  if (IsCreated()) timings_[5]->setEditText(QString::fromStdString(m_strTimings[5]));
}

void CTspUiPage3::ShowTrunkCodes(const std::string& low, const std::string& high) {
  m_strTrunkLow = low;
  m_strTrunkHigh = high;
  // Before creation there are no fields to fill in; the members alone keep the codes.
  if (!IsCreated()) return;
  qobject_cast<QLineEdit*>(GetDlgItem(IDC_TRUNK_LOW))->setText(QString::fromStdString(low));
  qobject_cast<QLineEdit*>(GetDlgItem(IDC_TRUNK_HIGH))->setText(QString::fromStdString(high));
}

void CTspUiPage3::OnPasswordEdited(int id, std::string& password) {
  // The field changes only through the dialog: the typed text goes at once.
  auto* field = qobject_cast<QLineEdit*>(GetDlgItem(id));
  // Puts the old password back, so a cancelled dialog leaves the field unchanged. setText does not
  // send textEdited, so this does not start the handler again.
  field->setText(QString::fromStdString(password));
  CDlgChangePwd dialog(this);
  if (dialog.DoModal() != widgets::IDOK) return;
  // Changes the member only; the store gets the new password with the next ApplyToStore.
  password = dialog.m_strNewPassword;
  field->setText(QString::fromStdString(password));
  MarkModified();
}

void CTspUiPage3::OnConfigImport() {
  // When the import reports failure the fields keep the user's input, since Load would overwrite
  // it.
  if (!ImportConfigFile(settings_, this)) return;
  Load();
}

void CTspUiPage3::OnConfigExport() {
  ApplyToStore();  // what passed goes out even when a field was refused
  ExportConfigFile(settings_, this);
}

bool CTspUiPage3::OnSetActive() {
  // The order matters: loading after the rules would undo the forced RCA values, and without the
  // save that follows the members would still hold the loaded ones.
  Load();
  ApplyEnablingRules();
  UpdateData(true);
  return PropertyPage::OnSetActive();
}

bool CTspUiPage3::OnKillActive() {
  // A refused value stops the change of page before the base class is asked; the user has already
  // seen the message.
  if (!ApplyToStore()) return false;
  return PropertyPage::OnKillActive();
}

bool CTspUiPage3::OnApply() {
  if (!ApplyToStore()) return false;
  return PropertyPage::OnApply();
}

void CTspUiPage3::MarkModified() {
  SetModified(true);
  settings_.m_bModified = 1;
}

}  // namespace korvane::provider_ui
