/*
 * Hosts the five configuration pages in one sheet and decides whether it may open, when data is
 * saved and when the dispatcher is told. The pages share one configuration object, so a page's
 * edits are visible to the others before a save. OK and Apply both go through ApplyAndSave, which
 * runs the pages' apply step and then SaveAndNotify. The shared sheet result carries the valid and
 * modified flags between these steps.
 */
#include "korvane/applet/qvr_sheet.h"

#include <QKeyEvent>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/first_run.h"
#include "korvane/applet/reload_request.h"
#include "korvane/applet/sheet_help.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/widgets/enter_ip_dialog.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/sheet_result.h"

namespace korvane::applet {
namespace {

using widgets::AppMessageBox;
using widgets::GetSheetResult;
using widgets::LoadString;

// The iLineUsage value with which the nodes tab can be used.
constexpr int kLinkTcpIp = 9;

}  // namespace

CQVRSheet::CQVRSheet(configdb::CQVRConfig& config, QWidget* parent)
    : PropertySheet(LoadString(kStrSheetCaption), parent),
      config_(config),
      general_(config),
      advanced_(config),
      nodes_(config),
      firewall_(config),
      version_(config) {
  SetHasHelp(true);
  // The order of these calls fixes the tab order, which kGeneral and kNodes have to match.
  AddPage(general_);
  AddPage(advanced_);
  AddPage(nodes_);
  AddPage(firewall_);
  AddPage(version_);
  general_.SetSheet(this);
}

// The pages are members and are destroyed after this body, so the back pointer is cleared while
// the sheet still exists.
CQVRSheet::~CQVRSheet() { general_.SetSheet(nullptr); }

// Returns false when the dialog is cancelled or the address is not usable. The configuration is
// loaded again after the address is set, since the first load was made without one.
bool CQVRSheet::SettleOwnAddress() {
  widgets::CDlgEnterIP dialog;
  if (dialog.DoModal() != widgets::IDOK || !platform::IsUsableOwnAddress(dialog.m_dwIPAddress)) {
    return false;
  }
  config_.SetManualIPAddress(configdb::CQVRConfig::IpNumberToString(dialog.m_dwIPAddress));
  config_.Load();
  // The row made for the address just given is a first run as well.
  ApplyFirstRunDefaults(config_);
  return true;
}

bool CQVRSheet::OnInitDialog() {
  widgets::SetTopmost(*this);
  // Set once the sheet is bound to close, so that one reason is reported and EndDialog is called
  // once. The address comes first because SettleOwnAddress reloads the configuration, which may
  // change the database flags tested after it.
  bool closing = false;
  if (config_.bNoIPAddress && !SettleOwnAddress()) {
    EndDialog(widgets::IDCANCEL);
    closing = true;
  }
  if (config_.bDatabaseReadOnly && !closing) {
    AppMessageBox(LoadString(kStrDatabaseReadOnly), widgets::MB_OK);
    EndDialog(widgets::IDCANCEL);
    closing = true;
  }
  if (!config_.bDatabaseRead) {
    if (!closing) {
      AppMessageBox(LoadString(kStrDatabaseNotRead));
      EndDialog(widgets::IDCANCEL);
    }
    return true;
  }
  if (closing) return true;

  // Reached only when the address and database checks have passed.
  PropertySheet::OnInitDialog();
  tabCtrl_.InstallOnSheet(*this);
  SetActivePage(kGeneral);
  EnableNodesPage(config_.iLineUsage == kLinkTcpIp);
  return true;
}

void CQVRSheet::EnableNodesPage(bool enable) { tabCtrl_.EnableTab(kNodes, enable); }

// A bValid of 0 blocks the save. It is set back to 1 afterwards, so a refused attempt does not
// block the next one. The result tells whether the apply step went through, not whether data was
// saved: answering No to the save question still lets OnOK close the sheet.
bool CQVRSheet::ApplyAndSave() {
  const bool applied = PressButton(widgets::PSBTN_APPLYNOW);
  if (GetSheetResult().bValid != 0) SaveAndNotify();
  GetSheetResult().bValid = 1;
  return applied;
}

// The save question is asked over the open sheet, which closes after it.
void CQVRSheet::OnOK() {
  if (ApplyAndSave()) EndDialog(widgets::IDOK);
}

void CQVRSheet::OnApplyNow() { ApplyAndSave(); }

void CQVRSheet::SaveAndNotify() {
  widgets::CSheetResult& result = GetSheetResult();
  if (result.bModified == 0 ||
      AppMessageBox(LoadString(kStrSaveValues), widgets::MB_YESNO | widgets::MB_ICONQUESTION) !=
          widgets::IDYES) {
    general_.SetModified(true);  // Apply stays enabled
    return;
  }
  // A failed save leaves bModified set, so the next OK or Apply asks again.
  if (!config_.Save()) {
    AppMessageBox(LoadString(kStrSaveFailed));
    return;
  }
  result.bModified = 0;
  // Stored nodes are filed under their rows' keys now; the rows take them over.
  nodes_.RefreshRows();
  // Comes last, so the dispatcher is told only after the new values have been stored.
  NotifyDispatcher(config_);
}

void CQVRSheet::OnHelp() { ShowSheetHelp(config_, GetActiveIndex()); }

void CQVRSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OnHelp();
    event->accept();
    return;
  }
  PropertySheet::keyPressEvent(event);
}

}  // namespace korvane::applet
