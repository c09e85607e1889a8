// korvane-help-install [HELP_TREE]: copies the help tree (default: share/korvane/help of the
// install, beside bin/) to "Help" below the Windows directory of KORVANE_ROOT and registers
// the desktop's opener as the browser. Exit 0 on success, 1 when the tree cannot be copied,
// 2 on a bad argument.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "korvane/platform/locations.h"
#include "korvane/widgets/help_browser.h"

namespace {

constexpr const char* kUsage =
    "usage: korvane-help-install [HELP_TREE]\n"
    "Copies the help pages to Help below the Windows directory of KORVANE_ROOT and, when no\n"
    "browser is registered, registers xdg-open (or sensible-browser) as the browser that the\n"
    "Help buttons start. HELP_TREE defaults to share/korvane/help of the installation.\n";

std::filesystem::path InstalledTree() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().parent_path() / "share" / "korvane" / "help";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path tree = InstalledTree();
  if (argc > 2) {
    std::fputs("korvane-help-install: too many arguments\n", stderr);
    return 2;
  }
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument.starts_with("-")) {
      std::fprintf(stderr, "korvane-help-install: unknown option %s\n", argv[1]);
      return 2;
    }
    tree = argument;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(tree / "Palvex TAPI", error)) {
    std::fprintf(stderr, "korvane-help-install: no help tree at %s\n", tree.c_str());
    return 1;
  }
  if (!korvane::widgets::InstallHelp(tree)) {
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
