// CTspUiPage1 (dialog 130, "General"): the PBX system, the CSTA link and the link's
// parameters of the bound store. Choosing a system applies its rules (link, port, the
// nodes tab, the trunk access codes); the link decides which parameters can be edited.
// Every user edit marks the page and the settings modified; leaving the page or applying
// writes the controls into the store, refusing a call number that is not a dial string.
// User-interface thread only.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <string>

#include "korvane/widgets/data_combo_box.h"
#include "korvane/widgets/ip_address_edit.h"
#include "korvane/widgets/property_page.h"

namespace korvane::provider_ui {

class CMainSheet;
class CSettings;

class CTspUiPage1 : public widgets::PropertyPage {
 public:
  static constexpr int IDD = 130;
  static constexpr int IDC_LINK = 1000, IDC_SYSTEM = 1001, IDC_IP_ADDRESS = 1004,
                       IDC_CALLNUMBER = 1027, IDC_CAPI_DLL = 1030, IDC_BAUD = 1031,
                       IDC_IP_PORT = 1052, IDC_CAPI_CONTROLLER = 1062, IDC_IMPORT = 2003,
                       IDC_EXPORT = 2004;
  // Item data of the system list.
  static constexpr std::uint32_t kVostrim = 6, kBrodmel = 7, kKestrin = 8, kFenmora = 9,
                                 kWexly = 10, kTolvar = 5;
  static constexpr std::uint32_t kLinkTcpIp = 9;

  explicit CTspUiPage1(CSettings& settings);

  // The sheet whose nodes tab and Advanced page this page drives; none before.
  void SetSheet(CMainSheet* sheet) { sheet_ = sheet; }

  void Load();
  bool ApplyToStore();
  void ApplySystemRules(bool withTrunkDefaults);
  void ApplyLinkRules();

  void OnConfigImport();
  void OnConfigExport();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;

 private:
  void MarkModified();

  CSettings& settings_;
  CMainSheet* sheet_ = nullptr;
  widgets::CDataComboBox* system_;
  widgets::CDataComboBox* link_;
  widgets::CDataComboBox* baud_;
  QLineEdit* callNumber_;
  QLineEdit* capiDll_;
  QLineEdit* capiController_;
  widgets::IpAddressEdit* ipAddress_;
  QLineEdit* ipPort_;

  std::string m_strCallNumber;
  std::string m_strCapiDll;
  int m_iCapiController = 0;
  int m_iIPPort = 0;
};

}  // namespace korvane::provider_ui
