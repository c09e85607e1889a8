// CDlgIDs (dialog 2007): adds nodes one at a time. Each accepted node goes to the target
// window as WM_INSERT_NODE with a new store node entry (node ID, port, address, marked
// changed; the database keys none yet), which the receiver owns. The fields keep their
// values. Apply adds and stays open, OK adds and closes, Cancel closes.
// User-interface thread only.
#pragma once

#include <QPointer>
#include <cstdint>

#include "korvane/widgets/dialog.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::provider_ui {

class CDlgIDs : public widgets::Dialog {
 public:
  static constexpr int kNodeIdId = 2040;
  static constexpr int kPortId = 2041;
  static constexpr int kAddressId = 2043;
  static constexpr int kApplyId = 1044;

  explicit CDlgIDs(QWidget* parent = nullptr);

  void SetTargetWindow(QObject* target) { m_hWndTarget = target; }

  std::uint32_t m_nNodeID = 0;
  std::uint32_t m_nPort = 0;
  widgets::IpAddressEdit* m_ctrlIP;
  QPointer<QObject> m_hWndTarget;

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // Posts the node of the fields; false when a value was refused (the user saw why).
  bool AddNode();
  void FocusNodeId();
};

}  // namespace korvane::provider_ui
