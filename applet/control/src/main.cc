// korvane-control: the Control Panel launcher. Lists the applets of the plug-in directory,
// or opens one.
#include <cstdio>
#include <string>

#include "korvane/control/control_panel.h"
#include "korvane/platform/display.h"

namespace {

constexpr const char* kUsage =
    "usage: korvane-control [<applet>[:<index>]]\n"
    "Without an argument, lists the applets of the plug-in directory (KORVANE_PLUGIN_DIR,\n"
    "else the installed plug-in directory), one a line: <applet>:<index>, its name, its\n"
    "description and its file, separated by tabs. With one, opens that applet: e.g.\n"
    "'korvane-control qvrui' opens the dispatcher configuration.\n";

}  // namespace

int main(int argc, char** argv) {
  // Counted before the options are looked at, so --help with a second argument also ends with
  // status 2.
  if (argc > 2) {
    std::fprintf(stderr, "korvane-control: one applet at most (see --help)\n");
    return 2;
  }
  // An empty argument counts as none and gives the list.
  const std::string argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Refused before any plug-in is loaded, so a mistyped option runs no applet code.
  if (!argument.empty() && argument[0] == '-') {
    std::fprintf(stderr, "korvane-control: unknown option '%s' (see --help)\n", argument.c_str());
    return 2;
  }

  korvane::control::ControlPanel panel;
  std::vector<std::string> skipped;
  panel.Load(korvane::control::PluginDirectory(), &skipped);
  if (argument.empty()) {
    for (const auto& applet : panel.applets()) {
      std::printf("%s:%d\t%s\t%s\t%s\n", applet.plugin.c_str(), applet.index, applet.name.c_str(),
                  applet.description.c_str(), applet.file.c_str());
    }
    // Goes to stderr so that stdout holds only the tab-separated applet lines.
    for (const std::string& line : skipped) std::fprintf(stderr, "skipped %s\n", line.c_str());
    return 0;
  }
  // Points into panel's list, which is not changed after this. An unknown name ends with status 1
  // before the display is checked.
  const korvane::control::Applet* applet = panel.Find(argument);
  if (applet == nullptr) {
    std::fprintf(stderr, "korvane-control: no applet '%s' in %s\n", argument.c_str(),
                 korvane::control::PluginDirectory().c_str());
    return 1;
  }
  // The applets open windows; the list above needs none.
  if (!korvane::platform::CheckDisplay("korvane-control")) {
    return korvane::platform::kNoDisplayExitStatus;
  }
  // Blocks until the window has closed; panel is destroyed on return, which sends the closing
  // messages afterwards.
  panel.Open(*applet);
  return 0;
}
