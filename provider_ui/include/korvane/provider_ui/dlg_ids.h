// CDlgIDs (dialog 2007): adds nodes one at a time. Each accepted node goes to the target
// window as WM_INSERT_NODE with a new store node entry (node ID, port, address, marked
// changed; the database keys none yet), which the receiver owns. The fields keep their
// values. Apply adds and stays open, OK adds and closes, Cancel closes.
// User-interface thread only.
#pragma once

#include <cstdint>

#include "korvane/provider_ui/insert_dialog.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::provider_ui {

class CDlgIDs : public InsertDialog {
 public:
  static constexpr int kNodeIdId = 2040;
  static constexpr int kPortId = 2041;
  static constexpr int kAddressId = 2043;

  explicit CDlgIDs(QWidget* parent = nullptr);

  std::uint32_t m_nNodeID = 0;
  std::uint32_t m_nPort = 0;
  widgets::IpAddressEdit* m_ctrlIP;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  // Posts the node of the fields; false when a value was refused (the user saw why).
  bool AddEntry() override;
  void FocusNodeId();
};

}  // namespace korvane::provider_ui
