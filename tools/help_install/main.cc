// korvane-help-install [--pages-only] [HELP_TREE]: copies the help tree (default:
// share/korvane/help of the install, beside bin/) to "Help" below the Windows directory of
// KORVANE_ROOT and, unless --pages-only, registers the desktop's opener as the browser: the
// package's installation puts the pages in place, an administrator on a desktop the browser.
// Exit 0 on success, 1 when the tree cannot be copied, 2 on a bad argument.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "korvane/platform/locations.h"
#include "korvane/widgets/help_browser.h"

namespace {

constexpr const char* kUsage =
    "usage: korvane-help-install [--pages-only] [HELP_TREE]\n"
    "Copies the help pages to Help below the Windows directory of KORVANE_ROOT and, when no\n"
    "browser is registered, registers xdg-open (or sensible-browser) as the browser that the\n"
    "Help buttons start. HELP_TREE defaults to share/korvane/help of the installation.\n"
    "\n"
    "  --pages-only  copies the pages and leaves the browser as it is (the package's\n"
    "                installation, which runs on no desktop)\n";

std::filesystem::path InstalledTree() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().parent_path() / "share" / "korvane" / "help";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path tree = InstalledTree();
  bool pagesOnly = false;
  bool treeGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--pages-only") {
      pagesOnly = true;
    } else if (argument.starts_with("-")) {
      std::fprintf(stderr, "korvane-help-install: unknown option %s (see --help)\n", argv[i]);
      return 2;
    } else if (treeGiven) {
      std::fputs("korvane-help-install: too many arguments (see --help)\n", stderr);
      return 2;
    } else {
      tree = argument;
      treeGiven = true;
    }
  }
  std::error_code error;
  if (!std::filesystem::is_directory(tree / "Palvex TAPI", error)) {
    std::fprintf(stderr, "korvane-help-install: no help tree at %s\n", tree.c_str());
    return 1;
  }
  const bool copied =
      pagesOnly ? korvane::widgets::InstallHelpPages(tree) : korvane::widgets::InstallHelp(tree);
  if (!copied) {
    std::fprintf(stderr, "korvane-help-install: could not copy the help to %s\n",
                 (korvane::platform::WindowsDirectory() / "Help").c_str());
    return 1;
  }
  const std::string browser = korvane::widgets::RegisteredBrowser();
  std::printf("help installed in %s; browser: %s\n",
              (korvane::platform::WindowsDirectory() / "Help").c_str(),
              browser.empty() ? "none registered" : browser.c_str());
  return 0;
}
