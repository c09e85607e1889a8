// CGeneralPage (dialog 1001): the PBX system type, the CSTA link and the values only some
// links use (call number and CAPI for S0, baud rate for COM 1 to 8, the listener port when
// the link is not TCP/IP). Its rules grey what does not apply and enable the sheet's Nodes
// tab for TCP/IP only. Leaving the page or applying stores the values into the
// configuration; the sheet's save writes them. User-interface thread only.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <string>

#include "korvane/applet/call_number_edit.h"
#include "korvane/widgets/data_combo_box.h"
#include "korvane/widgets/property_page.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CQVRSheet;

class CGeneralPage : public widgets::PropertyPage {
 public:
  static constexpr int kIdd = 1001;
  static constexpr int kSystemList = 1019;
  static constexpr int kLinkList = 1000;
  static constexpr int kCallNumber = 1001;
  static constexpr int kCapiDll = 1033;
  static constexpr int kCapiController = 1024;
  static constexpr int kBaudRate = 1020;
  static constexpr int kListenerPort = 1021;

  explicit CGeneralPage(configdb::CQVRConfig& config);

  // The sheet whose Nodes tab the rules enable; may stay unset.
  void SetSheet(CQVRSheet* sheet) { sheet_ = sheet; }

  bool OnInitDialog() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void DoDataExchange(widgets::DataExchange& dx) override;

  void LoadGeneralValues();
  bool StoreGeneralValues();
  void ApplyGeneralRules();

 private:
  void FillLists();

  configdb::CQVRConfig& config_;
  CQVRSheet* sheet_ = nullptr;
  widgets::CDataComboBox* system_;
  widgets::CDataComboBox* link_;
  CCallNumberEdit* callNumber_;
  QLineEdit* capiDll_;
  QLineEdit* capiController_;
  widgets::CDataComboBox* baudRate_;
  QLineEdit* port_;

  // The page's copies between the controls and the configuration.
  std::string callNumberText_;
  std::uint32_t listenerPort_ = 0;
  std::string capiDllText_;
};

}  // namespace korvane::applet
