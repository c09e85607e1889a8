// CDlgAddNode (dialog 1003): a node typed by hand. OK and Apply check the values (node id
// 0 to 255, a name of 1 to 16 characters, node port 1024 to 65535, QVR port 1 to 65535,
// with the framework's prompts, 192 for a missing name), then the page's clash check, and
// post the node to the page (message 5353, which the page owns). A failed check keeps the
// dialog open with what was typed. Apply keeps the dialog open for the next node with the
// QVR port one higher. User-interface thread only.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "korvane/widgets/dialog.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::applet {

class CDlgAddNode : public widgets::Dialog {
 public:
  static constexpr int kIdd = 1003;
  static constexpr int kNodeId = 1003;
  static constexpr int kName = 1004;
  static constexpr int kAddress = 1005;
  static constexpr int kNodePort = 1006;
  static constexpr int kQvrPort = 1007;
  static constexpr int kApply = 1002;

  CDlgAddNode(QObject* page, std::uint32_t qvrPort, std::uint32_t nodePort,
              QWidget* parent = nullptr);

  // Tells why a node clashes with those the page holds and returns the id of the control
  // whose value clashes, or 0 when the node may be added.
  using ClashCheck = std::function<int(std::int32_t nodeId, std::int32_t qvrPort)>;
  void SetClashCheck(ClashCheck check) { clashCheck_ = std::move(check); }

  void OnApply();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(widgets::DataExchange& dx) override;
  void OnOK() override;

 private:
  // Checks the values and posts the node; false when a check failed.
  bool Transfer();

  QPointer<QObject> page_;
  ClashCheck clashCheck_;
  widgets::IpAddressEdit* address_;
  std::uint32_t nodeId_ = 0;
  std::string name_;
  std::uint32_t nodePort_;
  std::uint32_t qvrPort_;
};

}  // namespace korvane::applet
