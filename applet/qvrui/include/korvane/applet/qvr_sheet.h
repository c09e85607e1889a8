// CQVRSheet: "QVR - Configuration", the dispatcher configuration on five pages (General,
// Advanced, Nodes, CTI Firewall, Version) behind a CTabCtrlEx. Start-up asks for this PC's
// address when none is settled and closes when the database cannot be read or written; OK
// and Apply save the configuration after the user agrees and tell the running dispatcher
// to reload (reload_request.h). Help and F1 open the page's help (sheet_help.h). The
// configuration must outlive the sheet.
// User-interface thread only.
#pragma once

#include "korvane/applet/general_page.h"
#include "korvane/applet/page_advanced.h"
#include "korvane/applet/page_firewall.h"
#include "korvane/applet/page_nodes.h"
#include "korvane/applet/page_version.h"
#include "korvane/widgets/property_sheet.h"
#include "korvane/widgets/tab_ctrl_ex.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CQVRSheet : public widgets::PropertySheet {
 public:
  enum PageIndex { kGeneral, kAdvanced, kNodes, kFirewall, kVersion };

  explicit CQVRSheet(configdb::CQVRConfig& config, QWidget* parent = nullptr);
  ~CQVRSheet() override;

  // The Nodes tab stays in place, drawn disabled, and cannot be selected.
  void EnableNodesPage(bool enable);
  // Asks, saves and notifies the dispatcher when anything changed.
  void SaveAndNotify();

  CGeneralPage& GeneralPage() { return general_; }
  CPageAdvanced& AdvancedPage() { return advanced_; }
  CPageNodes& NodesPage() { return nodes_; }
  CPageFirewall& FirewallPage() { return firewall_; }
  CPageVersion& VersionPage() { return version_; }
  widgets::CTabCtrlEx& TabCtrl() { return tabCtrl_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnApplyNow() override;
  void OnHelp() override;
  // F1 opens the help of the page shown, as the Help button does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // False when the sheet is to close: no address was given, or the one given is no
  // address of this PC's network.
  bool SettleOwnAddress();
  // Apply, then the save question and the reload; false when a page kept the sheet open.
  bool ApplyAndSave();

  configdb::CQVRConfig& config_;
  widgets::CTabCtrlEx tabCtrl_;
  CGeneralPage general_;
  CPageAdvanced advanced_;
  CPageNodes nodes_;
  CPageFirewall firewall_;
  CPageVersion version_;
};

}  // namespace korvane::applet
