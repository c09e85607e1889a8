// CPageFirewall (dialog 1005, "CTI Firewall"): the one-line clients allowed to use the
// dispatcher. User-interface thread only.
#pragma once

#include "korvane/widgets/property_page.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CPageFirewall : public widgets::PropertyPage {
 public:
  static constexpr int kIdd = 1005;

  explicit CPageFirewall(configdb::CQVRConfig& config);

 private:
  configdb::CQVRConfig& config_;
};

}  // namespace korvane::applet
