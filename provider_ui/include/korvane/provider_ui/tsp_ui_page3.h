// CTspUiPage3 (dialog 132, "Advanced"): the link's timing values, the CSTA login, the trunk
// access codes, the announcement port range, the synchronisation port and the trace switch
// of the bound store. Which fields can be edited follows the store's system; the password
// fields change only through the change-password dialog. Leaving the page or applying
// checks every field, stores those that pass and refuses when one failed.
// User-interface thread only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <string>

#include "korvane/widgets/property_page.h"

namespace korvane::provider_ui {

class CSettings;

class CTspUiPage3 : public widgets::PropertyPage {
 public:
  static constexpr int IDD = 132;
  // The timing combo boxes, in the order they are checked.
  static constexpr std::array<int, 6> kTimingIds = {1048, 1051, 1053, 2000, 2001, 2002};
  static constexpr int IDC_TRANSMISSION_INTERVAL = 2002;
  static constexpr int IDC_CSTA2_PASSWORD = 1038, IDC_TRUNK_LOW = 1039, IDC_TRUNK_HIGH = 1040,
                       IDC_RCA_LOW = 1046, IDC_RCA_HIGH = 1047, IDC_CSTA3_PASSWORD = 1066,
                       IDC_RCA_BY_INDEX = 2010, IDC_SYNC_PORT = 2056, IDC_TRACE = 2060,
                       IDC_CSTA_USER = 2066, IDC_IMPORT = 2003, IDC_EXPORT = 2004;

  explicit CTspUiPage3(CSettings& settings);

  void Load();
  bool ApplyToStore();
  void ApplyEnablingRules();
  // The General page's new transmission interval, shown at once once the page exists.
  void ShowTransmissionInterval(int milliseconds);
  // The General page's trunk access codes for a newly chosen system.
  void ShowTrunkCodes(const std::string& low, const std::string& high);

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
  void OnPasswordEdited(int id, std::string& password);
  bool CheckTimings();
  bool CheckTrunkCodes();
  bool CheckRcaPorts();

  CSettings& settings_;
  std::array<QComboBox*, 6> timings_{};
  QCheckBox* rcaByIndex_;
  QCheckBox* trace_;

  std::array<std::string, 6> m_strTimings;
  std::string m_strTrunkLow;
  std::string m_strTrunkHigh;
  std::string m_strPassWord;
  std::string m_strAMHOSTpassword;
  std::string m_strCSTAUser;
  std::string m_strRCALow;
  std::string m_strRCAHigh;
  bool m_bRCAByIndex = false;
};

}  // namespace korvane::provider_ui
