// The web browser that the Help buttons start: the default value of HKLM
// "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\IEXPLORE.EXE".
#pragma once

#include <string>

namespace korvane::provider_ui {

// The browser's path; empty when the key or value is missing, empty or 260 bytes or longer.
std::string RegisteredBrowser();

// "file://" and the Windows directory (an absolute path: the three slashes) followed by the
// path below it.
std::string WindowsDirectoryAddress(const std::string& below);

}  // namespace korvane::provider_ui
