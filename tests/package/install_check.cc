// The installed tree works where it was put: the programs carry their version stamps, the
// platform library finds the programs and plug-ins around itself (so the Version pages
// show the dispatcher's version), the systemd unit names the programs under this prefix,
// and the installed launcher lists the dispatcher applet by name.
#include <korvane/platform/file_version.h>
#include <korvane/platform/install_layout.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "checks.h"

namespace package_check {
namespace {

using namespace korvane;

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the program writes to standard output.
std::string OutputOf(const std::filesystem::path& program) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("'" + program.string() + "'").c_str(), "r"),
                                             &::pclose);
  std::string out;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  return out;
}

}  // namespace

bool CheckInstall() {
  const std::filesystem::path prefix =
      std::filesystem::canonical(KORVANE_REGSVR).parent_path().parent_path();
  const std::filesystem::path bin = prefix / "bin";
  bool ok = true;
  for (const auto& entry : std::filesystem::directory_iterator(bin)) {
    ok &= Expect(!platform::ReadFileVersionStamp(entry.path()).empty(),
                 entry.path().string() + " carries a version stamp");
  }
  ::unsetenv("KORVANE_INSTALL_DIRS");
  ::unsetenv("KORVANE_PLUGIN_DIR");
  const platform::InstallLayout layout = platform::InstalledLayout();
  ok &= Expect(layout.programs == bin,
               "the installed programs are found beside the library: " + layout.programs.string());
  ok &= Expect(layout.plugins == std::filesystem::canonical(KORVANE_LINK_SERVER).parent_path(),
               "the installed plug-ins are found: " + layout.plugins.string());
  const std::string dispatcher = platform::ReadFileVersionStamp(bin / "qvrservice");
  ok &= Expect(
      !dispatcher.empty() && platform::GetInstalledFileVersion("QVRService.exe") == dispatcher,
      "the dispatcher's version is found in the install");

  const std::string unit = ReadText(prefix / "share/korvane/systemd/qvrservice.service");
  ok &= Expect(unit.find("ExecStart=" + (bin / "qvrservice").string() + "\n") != std::string::npos,
               "the unit starts the installed dispatcher:\n" + unit);
  // Registration belongs to the package's installation, not to every start.
  ok &= Expect(unit.find("ExecStartPre") == std::string::npos,
               "the unit registers nothing when it starts:\n" + unit);
  ok &= Expect(unit.find("\nUser=korvane\n") != std::string::npos &&
                   unit.find("\nEnvironment=KORVANE_ROOT=/var/lib/korvane\n") != std::string::npos,
               "the unit runs the dispatcher as its own user on the system's root:\n" + unit);
  ok &= Expect(std::filesystem::is_regular_file(
                   prefix / "share/korvane/help/Palvex TAPI/EN/QuarnMN/index.htm"),
               "the help pages are installed");

  const std::string applets = OutputOf(bin / "korvane-control");
  ok &= Expect(applets.find("qvrui:0\tQVR Relay Service\t") != std::string::npos,
               "the installed launcher lists the applet:\n" + applets);
  return ok;
}

}  // namespace package_check
