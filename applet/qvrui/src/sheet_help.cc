#include "korvane/applet/sheet_help.h"

#include <iterator>

#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/widgets/process_launcher.h"

namespace korvane::applet {
namespace {

constexpr const char* kBrowserKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

constexpr const char* kTopics[] = {"&topic=IDD_GENERAL", "&topic=IDD_ADVANCED", "&topic=IDD_NODES",
                                   "&topic=IDD_CTI_FIREWALL", "&topic=IDD_VERSION"};

std::string BrowserPath() {
  platform::RegKey key;
  std::string path;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kBrowserKey, platform::RegAccess::Read,
                             &key) != platform::ERROR_SUCCESS ||
      key.QueryString("", &path) != platform::ERROR_SUCCESS) {
    return {};
  }
  return path;
}

}  // namespace

std::string SheetHelpAddress(const configdb::CQVRConfig& config, int pageIndex) {
  std::string language = "GB";
  std::string palvexQuarn = "Yes";
  config.ReadRegistryString("Xelt_3rd", "SetupUserLng", language);
  config.ReadRegistryString("Xelt_3rd", "PalvexQuarn", palvexQuarn);
  const std::string folder = language == "D" ? "DE" : "EN";

  std::string address = "file:///" + platform::WindowsDirectory().string();
  if (palvexQuarn == "No") {
    address += "/Help/Palvex TAPI/" + folder + "/Kedmar/index.htm?single=true&context=tapikedmar";
  } else if (config.iSystem == 5 || config.iSystem == 3) {
    address +=
        "/Help/Palvex TAPI/" + folder + "/QuarnMN/index.htm?single=true&context=tapiquarnmultinode";
  } else {
    address += "/Help/Palvex TAPI/" + folder +
               "/QuarnSN/index.htm?single=true&context=tapiquarnsinglenode";
  }
  const bool known = pageIndex >= 0 && pageIndex < static_cast<int>(std::size(kTopics));
  address += kTopics[known ? pageIndex : 0];
  return address;
}

void ShowSheetHelp(const configdb::CQVRConfig& config, int pageIndex) {
  const std::string browser = BrowserPath();
  if (browser.empty()) return;
  widgets::LaunchProcess({browser, SheetHelpAddress(config, pageIndex)});
}

}  // namespace korvane::applet
