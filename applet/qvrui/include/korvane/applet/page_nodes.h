// CPageNodes (dialog 1002, "Assignment"): the PBX nodes this dispatcher serves over TCP/IP.
// The sheet disables its tab for every other link. User-interface thread only.
#pragma once

#include "korvane/widgets/property_page.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CPageNodes : public widgets::PropertyPage {
 public:
  static constexpr int kIdd = 1002;

  explicit CPageNodes(configdb::CQVRConfig& config);

 private:
  configdb::CQVRConfig& config_;
};

}  // namespace korvane::applet
