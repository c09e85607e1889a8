// CVersionInfoPage: the Version page of the provider property sheet. It shows the product
// version in bold (the provider key's "ITILVersion", else the provider file's version) and
// the versions of the provider's files and companion programs, from their version stamps;
// a file that is not installed says so, as does one without a stamp. The LIB3 version is the
// provider key's "Asnel3.LIB" as the store read it; without one its label goes too. User-interface
// thread only.
#pragma once

#include <QLabel>
#include <string>

#include "korvane/widgets/property_page.h"

namespace korvane::provider_ui {

class CVersionInfoPage : public widgets::PropertyPage {
 public:
  static constexpr int IDD = 2004;
  // Value statics; the label ids of the LIB2 and LIB3 rows.
  static constexpr int IDC_PRODUCT_VERSION = 1064, IDC_TSP_VERSION = 1021, IDC_UI_VERSION = 1024,
                       IDC_KX2_VERSION = 1025, IDC_KX3_VERSION = 1063, IDC_KXV_VERSION = 1069,
                       IDC_LIB2_VERSION = 1067, IDC_LIB3_VERSION = 1068, IDC_ASN1_VERSION = 1023,
                       IDC_QADREL_VERSION = 1076, IDC_LIB2_LABEL = 2062, IDC_LIB3_LABEL = 2063;

  CVersionInfoPage();

  bool OnInitDialog() override;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;

 private:
  QLabel* productVersion_ = nullptr;
  std::string productVersionText_ = "?";
};

}  // namespace korvane::provider_ui
