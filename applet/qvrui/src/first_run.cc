#include "korvane/applet/first_run.h"

#include <string>

#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::applet {

bool ApplyFirstRunDefaults(configdb::CQVRConfig& config) {
  if (!config.bRowCreated) return false;
  // A second opening in the same process keeps what the user chose meanwhile.
  config.bRowCreated = false;
  std::string mode;
  config.ReadRegistryString("Xelt_3rd", "Modus", mode);
  config.iSystem = mode == "Alone" ? 6 : 5;
  config.iLineUsage = 9;
  config.Save();
  return true;
}

}  // namespace korvane::applet
