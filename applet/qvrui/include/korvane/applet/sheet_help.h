// The sheet's help: the HTML help of the selected page in the browser registered under
// HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\IEXPLORE.EXE", started with the
// address as its one argument (no shell) and not waited for. Without that entry, or without
// the page installed, a message box says that no help is installed. User-interface thread
// only.
#pragma once

#include <string>

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

// The help page of the page at that tab index (General for any index not known), below the
// Windows directory with its query; and its file address.
std::string SheetHelpPage(const configdb::CQVRConfig& config, int pageIndex);
std::string SheetHelpAddress(const configdb::CQVRConfig& config, int pageIndex);

void ShowSheetHelp(const configdb::CQVRConfig& config, int pageIndex);

}  // namespace korvane::applet
