// CDlgEnterIP (dialog 2014): asks for this PC's IP address when it could not be found. The
// provider's property sheet, the applet and the IP address tool show it; only the tool
// makes it topmost. After IDOK the caller reads m_dwIPAddress: the control's address with
// the first field in the top byte, 0 for a blank control.
// User-interface thread only.
#pragma once

#include <cstdint>

#include "korvane/widgets/dialog.h"

namespace korvane::widgets {

class IpAddressEdit;

class CDlgEnterIP : public Dialog {
 public:
  static constexpr int kIconId = 2069;
  static constexpr int kAddressId = 2068;

  explicit CDlgEnterIP(QWidget* parent = nullptr);

  // Makes the dialog topmost when it opens (the IP address tool's choice).
  void SetTopmostOnOpen(bool topmost) { topmostOnOpen_ = topmost; }

  std::uint32_t m_dwIPAddress = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  IpAddressEdit* address_;
  bool topmostOnOpen_ = false;
};

}  // namespace korvane::widgets
