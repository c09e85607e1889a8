// The HTML help that the Help buttons open: the browser registered under HKLM
// "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\IEXPLORE.EXE", started on a file address
// of a page below the Windows directory; and the installation of the pages and of that value,
// which names the desktop's opener. User-interface thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::widgets {

inline constexpr const char* kBrowserKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

// The language folder of the help pages ("DE" or "EN"): the setup's language
// ("SetupUserLng", "D" for German) where it is set, else the user interface's own.
std::string HelpLanguageFolder(const std::string& setupUserLanguage);

// The browser's path; empty when the key or value is missing, empty or 260 bytes or longer.
std::string RegisteredBrowser();

// "file://" and the Windows directory (an absolute path: the three slashes) followed by the
// path below it.
std::string WindowsDirectoryAddress(const std::string& below);

// [browser, address] for the page below the Windows directory ("/Help/...htm?query");
// empty without a registered browser.
std::vector<std::string> HelpPageCommand(const std::string& below);

// Starts the command's browser unless the command is empty (no browser: nothing starts, as
// without the value on Windows) or the page it names is not installed; then a message box
// says that no help is installed. False when nothing started.
bool ShowHelpPage(const std::vector<std::string>& command, const std::string& below);

// Copies the help tree (the folder holding "Palvex TAPI") to "Help" below the Windows
// directory. False when the copy failed.
bool InstallHelpPages(const std::filesystem::path& helpTree);
// When no browser is registered, registers the desktop's opener: xdg-open, or
// sensible-browser where that is the only one on PATH.
void RegisterDesktopBrowser();
// Both: what installing the system does for its help.
bool InstallHelp(const std::filesystem::path& helpTree);

// The desktop's opener found on PATH (xdg-open before sensible-browser); empty when none is.
std::filesystem::path DesktopOpener();

}  // namespace korvane::widgets
