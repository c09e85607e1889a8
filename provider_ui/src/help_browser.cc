/*
 * Looks up the browser registered on the machine and builds file addresses below the Windows
 * directory.
 */
#include "korvane/provider_ui/help_browser.h"

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"

namespace korvane::provider_ui {

std::string RegisteredBrowser() {
  platform::RegKey key;
  std::string browser;
  // A missing key, an unreadable value and a path of 260 characters or more all give an empty
  // result; 259 is the longest accepted.
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                             "Paths\\IEXPLORE.EXE",
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS ||
      key.QueryString("", &browser) != platform::ERROR_SUCCESS || browser.size() >= 260) {
    return {};
  }
  return browser;
}

// The text is appended as it is, so it must bring its own leading separator.
std::string WindowsDirectoryAddress(const std::string& below) {
  return "file://" + platform::WindowsDirectory().string() + below;
}

}  // namespace korvane::provider_ui
