// CMainSheet: the provider property sheet of database mode. At start it makes sure this
// PC's own address is known (asking for it when the store found none), shows the progress
// window while it initialises, and adds an "&Info" button where Apply was, moving OK,
// Cancel and Apply left by one button. OK and Apply save the store (SaveMainSheet), whose
// save notifies the running provider; Help opens the HTML help of the selected page in the
// browser, F1 the compiled help at the page's context. When the run ends the store's
// database connection is closed.
//
// Pages: General, Advanced, ACD, nodes, line devices and Version; for a preselected line
// only line devices (showing that line) and Version. User-interface thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korvane/widgets/property_sheet.h"
#include "korvane/widgets/tab_ctrl_ex.h"

namespace korvane::provider_ui {

class CDraskUIPage;
class CNodeIdsPage;
class CSettings;
class CTspUiPage1;
class CTspUiPage2;
class CTspUiPage3;
class CVersionInfoPage;

class CMainSheet : public widgets::PropertySheet {
 public:
  static constexpr int IDC_INFO = 2100;

  CMainSheet(unsigned captionId, QWidget* parent, int selectPage = 0);
  ~CMainSheet() override;

  // The line the sheet is for; before AddPages.
  void PreselectLine(int stationIndex) { preselected_ = stationIndex; }
  // Adds the pages; later calls do nothing.
  void AddPages();
  void EnableNodesTab(bool enable);

  int DoModal() override;

  CTspUiPage1& GeneralPage() { return *general_; }
  CTspUiPage2& LineDevicesPage() { return *lineDevices_; }
  CTspUiPage3& AdvancedPage() { return *advanced_; }
  CDraskUIPage& AcdPage() { return *acd_; }
  CNodeIdsPage& NodesPage() { return *nodes_; }
  CVersionInfoPage& VersionPage() { return *version_; }
  widgets::CTabCtrlEx& Tabs() { return tabCtrl_; }

  // The selected page's help below the Windows directory, with its context and topic.
  std::string HelpPage() const;
  // The browser and the address of the selected page's help; empty without a browser.
  std::vector<std::string> HelpCommand() const;
  // The compiled help file for the store's system and the setup language.
  std::filesystem::path ContextHelpFile() const;
  // The HTML page that stands for the compiled help file at the context's low 16 bits (the
  // page template's topic).
  static std::string ContextHelpPage(const std::filesystem::path& file, unsigned context);
  // Opens the compiled help's page at the context, as the Help button opens its page.
  void WinHelp(unsigned context);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnApplyNow() override;
  void OnHelp() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // False when the sheet is to close: the user gave no usable address.
  bool EnsureOwnAddress();
  void AddInfoButton();
  void OnInfo();
  static const char* TopicOfTemplate(unsigned pageTemplate);
  unsigned TemplateOfActivePage() const;

  CSettings& settings_;
  std::unique_ptr<CTspUiPage1> general_;
  std::unique_ptr<CTspUiPage2> lineDevices_;
  std::unique_ptr<CTspUiPage3> advanced_;
  std::unique_ptr<CDraskUIPage> acd_;
  std::unique_ptr<CVersionInfoPage> version_;
  std::unique_ptr<CNodeIdsPage> nodes_;
  widgets::CTabCtrlEx tabCtrl_;
  bool pagesAdded_ = false;
  int preselected_ = -1;
};

// The sheet's save: asks string 145 when something changed (No: nothing saved, the change
// stays marked), saves the store and closes its connection; a failed save shows 192 and
// keeps the change marked, so the next save asks again. True when the store was saved.
bool SaveMainSheet(QWidget* owner);

}  // namespace korvane::provider_ui
