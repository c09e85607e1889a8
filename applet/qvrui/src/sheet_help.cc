/*
 * Builds the help page for a page of the sheet from the registry's language and product texts,
 * iSystem and the page index. SheetHelpPage does all the choosing and has no effects of its own.
 * SheetHelpAddress and ShowSheetHelp both go through it, so the address and the page shown agree
 * for the same configuration.
 */
#include "korvane/applet/sheet_help.h"

#include <iterator>

#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/widgets/help_browser.h"

namespace korvane::applet {
namespace {

// Indexed by the sheet's page number, so the order matters: page 3 gets the firewall topic.
constexpr const char* kTopics[] = {"&topic=IDD_GENERAL", "&topic=IDD_ADVANCED", "&topic=IDD_NODES",
                                   "&topic=IDD_CTI_FIREWALL", "&topic=IDD_VERSION"};

}  // namespace

std::string SheetHelpPage(const configdb::CQVRConfig& config, int pageIndex) {
  std::string language;  // not set: the user interface's language decides
  std::string palvexQuarn = "Yes";
  config.ReadRegistryString("Xelt_3rd", "SetupUserLng", language);
  config.ReadRegistryString("Xelt_3rd", "PalvexQuarn", palvexQuarn);
  const std::string folder = widgets::HelpLanguageFolder(language);

  std::string page = "/Help/Palvex TAPI/" + folder;
  // Only the exact text "No" counts here, and it outranks iSystem.
  if (palvexQuarn == "No") {
    page += "/Kedmar/index.htm?single=true&context=tapikedmar";
  } else if (config.iSystem == 5 || config.iSystem == 3) {
    page += "/QuarnMN/index.htm?single=true&context=tapiquarnmultinode";
  } else {
    page += "/QuarnSN/index.htm?single=true&context=tapiquarnsinglenode";
  }
  // An index outside 0 to 4, such as -1 or 5, falls back to the general topic.
  const bool known = pageIndex >= 0 && pageIndex < static_cast<int>(std::size(kTopics));
  return page + kTopics[known ? pageIndex : 0];
}

std::string SheetHelpAddress(const configdb::CQVRConfig& config, int pageIndex) {
  return widgets::WindowsDirectoryAddress(SheetHelpPage(config, pageIndex));
}

void ShowSheetHelp(const configdb::CQVRConfig& config, int pageIndex) {
  const std::string page = SheetHelpPage(config, pageIndex);
  widgets::ShowHelpPage(widgets::HelpPageCommand(page), page);
}

}  // namespace korvane::applet
