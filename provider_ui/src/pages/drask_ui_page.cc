/*
 * Builds the ACD page, which edits two switches and shows figures from the ACD component. The
 * switches go from the store to members in OnInitDialog, between members and check boxes in
 * DoDataExchange, and back to the store in OnApply. The figures take their own path: the load
 * button calls RefreshAcdData, and once that has worked a timer repeats it until it fails or the
 * page is destroyed.
 */
#include "korvane/provider_ui/drask_ui_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cstdio>

#include "korvane/platform/com.h"
#include "korvane/platform/trace.h"
#include "korvane/provider_ui/acd_component.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/tapi32_library.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

using widgets::SetControlId;
using widgets::UiText;

// lineInitialize is given a callback, but ShowTapiState wants only its result, so messages are
// dropped.
void IgnoreLineMessages(tapi::DWORD, tapi::DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR, tapi::DWORD_PTR,
                        tapi::DWORD_PTR) {}

// Makes a display field for a count; the user can neither edit nor focus it, and RefreshAcdData
// fills it.
QLineEdit* Figure(QWidget* parent, int id) {
  auto* edit = SetControlId(new QLineEdit(parent), id);
  edit->setReadOnly(true);
  edit->setEnabled(false);
  return edit;
}

// addWidget moves content into the box, so a control created with the page as its parent belongs
// to the box afterwards.
QGroupBox* Framed(QWidget* parent, const char* english, const char* german, QWidget* content) {
  auto* box = new QGroupBox(UiText(english, german), parent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(content);
  return box;
}

}  // namespace

CDraskUIPage::CDraskUIPage(CSettings& settings)
    : PropertyPage("ACD"),
      settings_(settings),
      signalBusy_(
          SetControlId(new QCheckBox(UiText("&Signal ACD Busy", "&ACD Busy signalisieren"), this),
                       IDC_SIGNAL_BUSY)),
      takeOver_(SetControlId(
          new QCheckBox(
              UiText("&Take control over call distribution", "A&nrufverteilung übernehmen"), this),
          IDC_TAKE_OVER)),
      status_(SetControlId(new QLabel("TAPI-Established", this), IDC_STATUS)),
      groups_(Figure(this, IDC_GROUPS)),
      agents_(Figure(this, IDC_AGENTS)) {
  setObjectName(QString::number(IDD));
  auto* layout = new QVBoxLayout(this);
  auto* information = new QGroupBox(UiText("Information", "Information"), this);
  auto* grid = new QGridLayout(information);
  grid->addWidget(new QLabel(UiText("Status:", "Status:"), information), 0, 0);
  status_->setFrameShape(QFrame::Box);
  status_->setEnabled(false);
  grid->addWidget(status_, 0, 1, 1, 2);
  grid->addWidget(Framed(information, "Amount of ACD Groups", "Anzahl ACD Gruppen", groups_), 1, 0,
                  1, 2);
  grid->addWidget(Framed(information, "Amount of Agents", "Anzahl Agenten", agents_), 2, 0, 1, 2);
  auto* load = SetControlId(new QPushButton(UiText("&Load data", "&Daten laden"), information),
                            IDC_LOAD_DATA);
  grid->addWidget(load, 2, 2, Qt::AlignBottom);
  grid->setColumnStretch(1, 1);
  layout->addWidget(information);
  auto* settingsBox = new QGroupBox(UiText("Settings", "Einstellungen"), this);
  auto* settingsLayout = new QVBoxLayout(settingsBox);
  settingsLayout->addWidget(signalBusy_);
  settingsLayout->addWidget(takeOver_);
  takeOver_->setVisible(false);  // loaded and saved all the same
  takeOver_->setEnabled(false);
  layout->addWidget(settingsBox);
  layout->addStretch(1);

  connect(load, &QPushButton::clicked, this, [this] { OnLoadData(); });
  for (QCheckBox* box : {signalBusy_, takeOver_}) {
    // clicked comes only from the user and not from the setChecked calls in DoDataExchange, so
    // showing the stored values does not mark the page as modified.
    connect(box, &QCheckBox::clicked, this, [this] {
      SetModified(true);
      settings_.m_bModified = 1;
    });
  }
}

void CDraskUIPage::DoDataExchange(widgets::DataExchange& dx) {
  if (dx.saveAndValidate()) {
    m_bSignalBusy = signalBusy_->isChecked();
    m_bTakeOver = takeOver_->isChecked();
  } else {
    signalBusy_->setChecked(m_bSignalBusy);
    takeOver_->setChecked(m_bTakeOver);
  }
  widgets::ExchangeText(dx, IDC_STATUS, m_strStatus);
}

bool CDraskUIPage::OnInitDialog() {
  const provider::CXeltReg& store = settings_.Store();
  // The members are set before the base class runs, so a transfer to the controls made there shows
  // the stored values.
  m_bSignalBusy = store.m_bACDSignal != 0;
  m_bTakeOver = store.m_bACDFunction != 0;
  return PropertyPage::OnInitDialog();
}

bool CDraskUIPage::OnApply() {
  // The members took the check boxes when the page was last left (the sheet leaves the
  // active page before it applies).
  UpdateData(false);
  provider::CXeltReg& store = settings_.Store();
  store.m_bACDSignal = m_bSignalBusy ? 1 : 0;
  store.m_bACDFunction = m_bTakeOver ? 1 : 0;
  return PropertyPage::OnApply();
}

// Creates the component anew on each call, so a refresh fails as soon as it can no longer be
// created. Each figure is shown once it is read: if the agent count fails, the new group count is
// already on the page although the result is false.
bool CDraskUIPage::RefreshAcdData() {
  platform::ComPtr<IAcdInfo> acd;
  if (const platform::HRESULT hr = platform::CoCreateInstance(CLSID_AcdInfo, nullptr, IID_IAcdInfo,
                                                              acd.ReleaseAndGetVoidAddressOf());
      platform::FAILED(hr)) {
    platform::OutputDebugString("Xelt_3rd_UI: the ACD component cannot be created\n");
    return false;
  }
  std::int32_t groups = 0;
  std::int32_t agents = 0;
  std::int32_t established = 0;
  if (platform::FAILED(acd->GetAcdGroupCount(&groups))) return false;
  groups_->setText(QString::number(groups));
  if (platform::FAILED(acd->GetAgentCount(&agents))) return false;
  agents_->setText(QString::number(agents));
  if (platform::FAILED(acd->GetTapiEstablished(&established))) return false;
  // The label starts out disabled and is enabled only when all three queries have succeeded.
  status_->setEnabled(true);
  // Once not established, the text stays until the page goes.
  if (established == 0) ShowTapiState();
  return true;
}

// Calls lineInitialize itself to learn why TAPI is not established, and shows the error code if
// there is one. Without the library or the function, the status text stays as it was.
void CDraskUIPage::ShowTapiState() {
  const std::unique_ptr<Tapi32Library> library = Tapi32Library::Open();
  if (!library) return;
  auto* lineInitialize = library->Find<decltype(::lineInitialize)>("lineInitialize");
  if (lineInitialize == nullptr) return;
  tapi::HLINEAPP app = 0;
  tapi::DWORD devices = 0;
  const tapi::LONG result = lineInitialize(&app, nullptr, &IgnoreLineMessages, nullptr, &devices);
  if (result != 0) {
    // The text is 55 characters long with its eight hex digits, so 64 bytes hold it and its
    // terminator. The cast prints a negative result as its bits: -2147483576 becomes 0x80000048.
    char text[64];
    std::snprintf(text, sizeof text, "Tapi not established. lineInitialize returns 0x%08x",
                  static_cast<unsigned>(result));
    // Kept in the member as well as in the label, because DoDataExchange exchanges the status with
    // m_strStatus.
    m_strStatus = text;
  } else {
    m_strStatus = "Tapi not established.";
    // The call was only a test, and it is repeated at each refresh while TAPI is not established.
    // Shutting down here keeps the registrations from piling up.
    if (auto* lineShutdown = library->Find<decltype(::lineShutdown)>("lineShutdown")) {
      lineShutdown(app);
    }
  }
  // Only the status: the check boxes keep what the user clicked since the page was loaded.
  status_->setText(QString::fromStdString(m_strStatus));
}

// Starts the timer only after a first refresh has worked, so an absent component is reported here
// and starts no refreshes.
void CDraskUIPage::OnLoadData() {
  if (widgets::AppMessageBox(widgets::LoadString(IDS_ACD_START_QUESTION),
                             widgets::MB_YESNO | widgets::MB_ICONQUESTION) != widgets::IDYES) {
    return;
  }
  if (!RefreshAcdData()) {
    widgets::AppMessageBox(widgets::LoadString(IDS_ACD_NOT_ACTIVE));
    return;
  }
  // A further press while the timer runs refreshes at once but does not restart the interval.
  if (!timer_.isActive()) timer_.start(kRefreshMilliseconds, this);
  m_nTimer = kRefreshTimerId;
}

// After a failure the timer is stopped before the message appears. A modal box runs an event loop,
// and further ticks in it would open more boxes.
void CDraskUIPage::OnTimer() {
  if (RefreshAcdData()) return;
  // Gone since the last refresh: said once, not every 3 s.
  StopTimer();
  widgets::AppMessageBox(widgets::LoadString(IDS_ACD_NOT_ACTIVE));
}

void CDraskUIPage::OnDestroy() { StopTimer(); }

// May be called with no timer running, as on OnDestroy after a failed refresh; stopping an
// inactive timer does nothing.
void CDraskUIPage::StopTimer() {
  timer_.stop();
  m_nTimer = 0;
}

void CDraskUIPage::timerEvent(QTimerEvent* event) {
  // Other timers started on this object arrive here too and go to the base class.
  if (event->timerId() == timer_.timerId()) {
    OnTimer();
    return;
  }
  PropertyPage::timerEvent(event);
}

}  // namespace korvane::provider_ui
