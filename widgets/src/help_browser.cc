/*
 * Shows installed help pages in a registered browser, and installs both the pages and that
 * registration. For display, a path below the Windows directory becomes a command of browser and
 * file address, which is launched once the page file is found. For installation, a help tree is
 * copied into the Help folder and then a desktop opener is written to the registry key that the
 * display side reads. An empty string, path or command stands for "not available" between these
 * steps.
 */
#include "korvane/widgets/help_browser.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/process_launcher.h"

namespace korvane::widgets {
namespace {

// A registered browser must be shorter than this, so 259 characters is the longest accepted.
constexpr std::size_t kMaxPath = 260;

// The page file of an address below the Windows directory: the part before its query.
std::filesystem::path PageFile(const std::string& below) {
  // Without a '?' find gives npos and substr keeps the whole text. The parts are joined as plain
  // text, with no separator added between them.
  return platform::WindowsDirectory().string() + below.substr(0, below.find('?'));
}

// Returns the first match in PATH order, or an empty path when there is none or PATH is unset.
std::filesystem::path OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / program;
    // Asks for execute permission, so a file that is merely present does not match.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    // No further colon means that the last entry has just been tried.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

std::string HelpLanguageFolder(const std::string& setupUserLanguage) {
  // The language chosen in setup wins; the current UI language counts only when setup left none.
  // Of the setup values only "D" gives German.
  if (setupUserLanguage.empty()) return CurrentUiLanguage() == Language::German ? "DE" : "EN";
  return setupUserLanguage == "D" ? "DE" : "EN";
}

std::string RegisteredBrowser() {
  platform::RegKey key;
  std::string browser;
  // The conditions run in order, so the value is read only from a key that opened. A missing key,
  // a missing value and an overlong value all give the same empty result.
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kBrowserKey, platform::RegAccess::Read,
                             &key) != platform::ERROR_SUCCESS ||
      key.QueryString("", &browser) != platform::ERROR_SUCCESS || browser.size() >= kMaxPath) {
    return {};
  }
  return browser;
}

std::string WindowsDirectoryAddress(const std::string& below) {
  return "file://" + platform::WindowsDirectory().string() + below;
}

std::vector<std::string> HelpPageCommand(const std::string& below) {
  const std::string browser = RegisteredBrowser();
  if (browser.empty()) return {};
  return {browser, WindowsDirectoryAddress(below)};
}

bool ShowHelpPage(const std::vector<std::string>& command, const std::string& below) {
  std::error_code error;
  // The check looks at the page and not at the command, so the caller must pass the same address
  // that the command was built from. With the error code, a failed file query gives false instead
  // of an exception.
  if (command.empty() || !std::filesystem::is_regular_file(PageFile(below), error)) {
    AppMessageBox(UiText("No help is installed.", "Es ist keine Hilfe installiert."),
                  MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // A browser that does not start is not reported, as with every Help button.
  LaunchProcess(command);
  return true;
}

std::filesystem::path DesktopOpener() {
  for (const char* opener : {"xdg-open", "sensible-browser"}) {
    if (std::filesystem::path found = OnPath(opener); !found.empty()) return found;
  }
  return {};
}

bool InstallHelpPages(const std::filesystem::path& helpTree) {
  const std::filesystem::path target = platform::WindowsDirectory() / "Help";
  // Folders through the one helper of the system, so none is wider than 0750.
  if (platform::CreateDirectories(target)) return false;
  std::error_code error;
  // Iteration errors land in the error code and end the loop, so a missing source tree makes the
  // final return false.
  for (auto entry = std::filesystem::recursive_directory_iterator(helpTree, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    // A source file en/a.htm below the help tree goes to Help/en/a.htm.
    const std::filesystem::path to = target / entry->path().lexically_relative(helpTree);
    if (entry->is_directory()) {
      // The helper's result is true on failure. The iterator gives a folder before its contents,
      // so the folder exists when its files are copied.
      if (platform::CreateDirectories(to)) return false;
    } else if (!std::filesystem::copy_file(
                   entry->path(), to, std::filesystem::copy_options::overwrite_existing, error)) {
      return false;
    }
  }
  return !error;
}

void RegisterDesktopBrowser() {
  const std::filesystem::path opener = DesktopOpener();
  // An existing registration is kept, so installing again does not replace the browser.
  if (!RegisteredBrowser().empty() || opener.empty()) return;
  platform::RegKey key;
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kBrowserKey, &key) ==
      platform::ERROR_SUCCESS) {
    key.SetString("", opener.string());
  }
}

bool InstallHelp(const std::filesystem::path& helpTree) {
  if (!InstallHelpPages(helpTree)) return false;
  // Registration does not affect the result: pages installed without a desktop opener still count
  // as success.
  RegisterDesktopBrowser();
  return true;
}

}  // namespace korvane::widgets
