/*
 * Edits the timing values, the trace switch and the CSTA login. Texts pass through members between
 * configuration and controls, and the numbers are checked only when they are stored. The login is
 * different: any change to the user or password field opens a dialog, and its outcome decides what
 * both fields show. Since the page writes to those fields too, writingLogin_ must be set around
 * such writes, or they would open the dialog as well.
 */
#include "korvane/applet/page_advanced.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdint>
#include <limits>
#include <optional>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/dlg_change_pwd.h"
#include "korvane/applet/modified_mark.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/sheet_result.h"

namespace korvane::applet {
namespace {

using widgets::SetControlId;

// The TCP/IP value of iLineUsage, the same as in the General page's link list.
constexpr int kTcpIp = 9;

// One number field: its control id, its label in two languages and the largest value it takes,
// that value included. The label also names the field in the error message.
struct BoxSpec {
  int id;
  const char* english;
  const char* german;
  std::int64_t max;
};

// In the order of the Box enumeration: the order of the checks.
constexpr BoxSpec kBoxes[] = {
    {CPageAdvanced::kHeartbeatPeriod, "Heartbeat period (s):", "Heartbeat Periode (s):", 255},
    {CPageAdvanced::kHeartbeatTimeout, "Heartbeat timeout (s):", "Heartbeat Timeout (s):", 255},
    {CPageAdvanced::kConsistencyPeriod, "Consistency check period (s):",
     "Konsistenztest Periode (s):", std::numeric_limits<std::int32_t>::max()},
    {CPageAdvanced::kInvokeTimeout, "CSTA invoke timeout (s):", "CSTA Invoke Timeout (s):",
     std::numeric_limits<std::int32_t>::max()},
    {CPageAdvanced::kReestablishPeriod, "CSTA reestablish period (s):",
     "CSTA Reestablish Period (s):", std::numeric_limits<std::int32_t>::max()},
    {CPageAdvanced::kTransmissionInterval, "Transmission interval (ms):",
     "Transmission Intervall (ms):", std::numeric_limits<std::int32_t>::max()},
};

// Digits only, the empty text being 0; none for anything else or a number above max.
std::optional<std::int64_t> ParseNumber(const QString& text, std::int64_t max) {
  // The limit is checked after each digit, so even a very long text cannot overflow the 64 bits.
  // For "256" with a limit of 255 the value runs 2, 25, 256 and is refused. A sign or a space is
  // refused too.
  std::int64_t value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    if (value > max) return std::nullopt;
  }
  return value;
}

}  // namespace

CPageAdvanced::CPageAdvanced(configdb::CQVRConfig& config)
    : PropertyPage(widgets::UiText("Advanced", "Erweitert")),
      config_(config),
      user_(SetControlId(new QLineEdit, kUser)),
      password_(SetControlId(new QLineEdit, kPassword)),
      trace_(SetControlId(new QCheckBox(widgets::UiText("Trace", "Trace")), kTrace)) {
  SetControlId(this, kIdd);
  password_->setEchoMode(QLineEdit::Password);
  auto* group = new QGroupBox(widgets::UiText("Parameters", "Parameter"), this);
  auto* form = new QFormLayout(group);
  form->addRow(new QLabel(widgets::UiText("CSTA3 user:", "CSTA3-Benutzer:")), user_);
  form->addRow(new QLabel(widgets::UiText("CSTA3 password:", "CSTA3-Kennwort:")), password_);
  for (int box = 0; box < kBoxCount; ++box) {
    const BoxSpec& spec = kBoxes[box];
    auto* combo = SetControlId(new QComboBox, spec.id);
    combo->setEditable(true);
    // Typed values stay out of the list, which keeps its fixed steps.
    combo->setInsertPolicy(QComboBox::NoInsert);
    boxes_[static_cast<std::size_t>(box)] = combo;
    // A pick from the list and typing are separate signals. Neither fires when the program sets
    // the text, so loading leaves the page unmodified.
    connect(combo, &QComboBox::activated, this, [this] { MarkModified(*this); });
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { MarkModified(*this); });
  }
  // Shown from the top down as the dialog has them.
  for (Box box : {kPeriod, kTimeout, kConsistency, kReestablish, kInvoke, kInterval}) {
    form->addRow(new QLabel(widgets::UiText(kBoxes[box].english, kBoxes[box].german)),
                 boxes_[static_cast<std::size_t>(box)]);
  }
  form->addRow(trace_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch();

  connect(trace_, &QCheckBox::clicked, this, [this] { MarkModified(*this); });
  // textChanged also fires when the program sets the text, hence the check of writingLogin_ here
  // and for the password below.
  connect(user_, &QLineEdit::textChanged, this, [this] {
    if (!writingLogin_) EditCstaLogin(LoginField::kUser);
  });
  connect(password_, &QLineEdit::textChanged, this, [this] {
    if (!writingLogin_) EditCstaLogin(LoginField::kPassword);
  });
}

// Offers 5, 10 and so on up to 250; other numbers can be typed. Loading comes afterwards because
// an empty combo box shows the first entry added to it.
bool CPageAdvanced::OnInitDialog() {
  for (QComboBox* combo : boxes_) {
    for (int n = 5; n <= 250; n += 5) combo->addItem(QString::number(n));
  }
  LoadAdvancedValues();
  return true;
}

// The link may have changed on the General page since the last visit, so the trace rule is applied
// on each activation.
bool CPageAdvanced::OnSetActive() {
  ApplyAdvancedRules();
  return PropertyPage::OnSetActive();
}

// Moves the numbers as plain text without judging them; StoreNumber does that later and can name
// the field.
void CPageAdvanced::DoDataExchange(widgets::DataExchange& dx) {
  for (int box = 0; box < kBoxCount; ++box) {
    widgets::ExchangeText(dx, kBoxes[box].id, texts_[static_cast<std::size_t>(box)]);
  }
  if (dx.saveAndValidate()) {
    traceFile_ = trace_->isChecked();
  } else {
    trace_->setChecked(traceFile_);
  }
  // The earlier state is put back rather than false, so an exchange inside a guarded section does
  // not end the guard.
  const bool wasWriting = writingLogin_;
  writingLogin_ = true;
  widgets::ExchangeText(dx, kPassword, passwordText_);
  widgets::ExchangeText(dx, kUser, userText_);
  writingLogin_ = wasWriting;
}

void CPageAdvanced::LoadAdvancedValues() {
  // Must follow the order of the Box enumeration, as kBoxes does, since both are read with the
  // same index.
  const std::int64_t numbers[kBoxCount] = {
      config_.iHeartbeatPeriod,   config_.iHeartbeatTimeout,      config_.iConsistencyTestPeriod,
      config_.iCSTAInvokeTimeout, config_.iCSTAReestablishPeriod, config_.iTransmissionInterval};
  for (int box = 0; box < kBoxCount; ++box) {
    texts_[static_cast<std::size_t>(box)] = QString::number(numbers[box]);
  }
  traceFile_ = config_.bTraceFile;
  passwordText_ = QString::fromStdString(config_.sCSTAPassword);
  userText_ = QString::fromStdString(config_.sCSTAUser);
  UpdateData(false);
}

// Checks one text and writes its number to the configuration. On failure it shows a message, puts
// the focus in the field and leaves that setting as it was. An empty text is stored as 0.
bool CPageAdvanced::StoreNumber(Box box) {
  const std::optional<std::int64_t> value =
      ParseNumber(texts_[static_cast<std::size_t>(box)], kBoxes[box].max);
  if (!value) {
    // Which field, and what it takes, under the plausibility error.
    const BoxSpec& spec = kBoxes[box];
    QString field = widgets::UiText(spec.english, spec.german);
    field.chop(1);  // the label's colon
    widgets::AppMessageBox(widgets::LoadString(kStrPlausibility) + "\n" +
                           widgets::LoadString(kStrNumberRange).arg(field).arg(spec.max));
    boxes_[static_cast<std::size_t>(box)]->setFocus();
    return false;
  }
  // No limit in kBoxes is above the largest 32-bit number, so nothing is cut off. The two
  // heartbeat limits of 255 likewise fit the 8-bit casts below.
  const auto number = static_cast<std::int32_t>(*value);
  switch (box) {
    case kPeriod:
      config_.iHeartbeatPeriod = static_cast<std::uint8_t>(number);
      break;
    case kTimeout:
      config_.iHeartbeatTimeout = static_cast<std::uint8_t>(number);
      break;
    case kConsistency:
      config_.iConsistencyTestPeriod = number;
      break;
    case kInvoke:
      config_.iCSTAInvokeTimeout = number;
      break;
    case kReestablish:
      config_.iCSTAReestablishPeriod = number;
      break;
    case kInterval:
      config_.iTransmissionInterval = number;
      break;
    case kBoxCount:
      break;
  }
  return true;
}

// Every box is checked, even after a failure, because &= does not stop early; each bad field gets
// its own message and the last one keeps the focus. Boxes that pass are stored regardless of the
// others, as are the trace switch and the login.
bool CPageAdvanced::StoreAdvancedValues() {
  const bool taken = UpdateData(true);
  bool allPassed = taken;
  for (int box = 0; box < kBoxCount; ++box) allPassed &= StoreNumber(static_cast<Box>(box));
  config_.bTraceFile = traceFile_;
  config_.sCSTAPassword = passwordText_.toStdString();
  config_.sCSTAUser = userText_.toStdString();
  if (!allPassed) widgets::GetSheetResult().bValid = 0;
  return allPassed;
}

// A failed store ends here, so the page stays marked as modified.
bool CPageAdvanced::OnApply() {
  if (!StoreAdvancedValues()) return false;
  SetModified(false);
  return PropertyPage::OnApply();
}

// The trace box can be changed on any link but TCP/IP. Disabling it leaves its check mark as it
// is.
void CPageAdvanced::ApplyAdvancedRules() { trace_->setEnabled(config_.iLineUsage != kTcpIp); }

void CPageAdvanced::ShowLogin() {
  writingLogin_ = true;
  user_->setText(userText_);
  password_->setText(passwordText_);
  writingLogin_ = false;
}

// Runs on the first changed character of either field. If "abc" becomes "abcd", the dialog opens
// with "abcd"; OK takes over both of its texts, while any other result brings back "abc".
void CPageAdvanced::EditCstaLogin(LoginField origin) {
  // Has to be read before UpdateData(true), which replaces the member with the text just typed.
  const QString before = origin == LoginField::kUser ? userText_ : passwordText_;
  UpdateData(true);
  UpdateData(false);

  CDlgChangePwd dialog;
  dialog.m_strPassword = passwordText_;
  dialog.m_strUser = userText_;
  dialog.m_bFocusUser = origin == LoginField::kUser;
  if (dialog.DoModal() == widgets::IDOK) {
    userText_ = dialog.m_strUser;
    passwordText_ = dialog.m_strPassword;
    MarkModified(*this);
  } else {
    (origin == LoginField::kUser ? userText_ : passwordText_) = before;
  }
  // Needed after both outcomes: the fields still show the typed text, while the members hold the
  // accepted or restored one.
  ShowLogin();
}

}  // namespace korvane::applet
