// CDlgMain0L: the registry-mode configuration dialog (dialog 124). In registry mode the
// entry points show it instead of the property sheet. It edits the registry store
// (COLMReg) for one station: PBX system, CSTA link, address and port of the PBX or
// dispatcher, the station's call number and name, the trace switch; it carries the ISDN S0
// values and the trunk access code range without showing them. Saving writes the
// provider key through the store, which then hands its snapshot to the running provider.
// It also shows versions, imports and exports the configuration file, opens the Info
// dialog and starts the help.
//
// The edit flag, the save answer and "asked" live in CSettings, so a dialog opened later in
// the same process starts with the flag as this one left it. Only the user's own changes set
// the flag; filling the controls does not.
//
// DoModal: IDOK, IDCANCEL, or 0 after a failed registry read or write.
// User-interface thread only.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "korvane/provider_config/olm_reg.h"
#include "korvane/widgets/data_combo_box.h"
#include "korvane/widgets/dialog.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::provider_ui {

class CDlgMain0L : public widgets::Dialog {
 public:
  static constexpr int IDD = 124;
  static constexpr int IDC_SYSTEM = 1078, IDC_LINK = 1079, IDC_CALLNUMBER = 1097, IDC_NAME = 1098,
                       IDC_USBS = 1080, IDC_CAPI_DLL = 1081, IDC_CAPI_CONTROLLER = 1082,
                       IDC_IP_ADDRESS = 1004, IDC_IP_PORT = 1087, IDC_TRUNK_LOW = 1088,
                       IDC_TRUNK_HIGH = 1089, IDC_TRACE = 2061, IDC_VERSION = 1091,
                       IDC_TSP_VERSION = 1092, IDC_UI_VERSION = 1093, IDC_ASN1_VERSION = 1094,
                       IDC_LIB2_VERSION = 1095, IDC_LIB3_VERSION = 1096, IDC_ICON = 1020,
                       IDC_FRAME = 1032, IDC_APPLY = 1103, IDC_IMPORT = 1099, IDC_EXPORT = 1100,
                       IDC_INFO = 1104, IDC_HELP = 2072;

  explicit CDlgMain0L(QWidget* parent = nullptr);

  // The station the dialog edits; set before DoModal.
  void SetStationIndex(int index) { stationIndex_ = index; }

  // The help page below the Windows directory, and the browser's command line for it, as
  // OnHelpButton starts it; the command is empty when no browser is registered.
  std::string HelpPage() const;
  std::vector<std::string> HelpCommand() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(widgets::DataExchange& dx) override;
  void OnOK() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void FillLists();
  void LoadFromStore();
  void UpdateLinkForSystem();
  void UpdateFieldsForLink();
  bool StoreValues();
  void OnApplyButton();
  void OnConfigImport();
  void OnConfigExport();
  void OnSelchangeLink();
  void OnSelchangeSystem();
  void OnFieldChanged();
  void OnInfo();
  void OnHelpButton();
  void ShowVersions();
  void Complain(unsigned stringId, int focusId);

  provider::COLMReg* store_ = nullptr;
  int stationIndex_ = 0;
  std::uint32_t stationFlag_ = 0;

  widgets::CDataComboBox* system_ = nullptr;
  widgets::CDataComboBox* link_ = nullptr;
  widgets::IpAddressEdit* ipAddress_ = nullptr;
  QPushButton* apply_ = nullptr;
  QCheckBox* trace_ = nullptr;
  QLabel* version_ = nullptr;

  std::string m_strCAPIDLL;
  int m_iCAPIcontroller = 0;
  int m_iIPport = 0;
  std::string m_strUSBSaddr;
  std::string m_strTrunkLow;
  std::string m_strTrunkHigh;
  std::string m_strName;
  std::string m_strCallNumber;
  std::string versionText_;
};

}  // namespace korvane::provider_ui
