// Where the package's files lie on this machine, found from where this library lies: the
// package may be installed under any prefix (cmake --install --prefix DIR) and moved, so
// nothing is fixed when the build is configured. The programs are in bin/, the libraries
// in lib/ and the plug-ins in lib/korvane/ (the build's install folders, relative to each
// other). Safe from any thread.
#pragma once

#include <filesystem>

namespace korvane::platform {

struct InstallLayout {
  std::filesystem::path programs;   // bin/
  std::filesystem::path libraries;  // lib/, where this library is
  std::filesystem::path plugins;    // lib/korvane/
};

// The layout around the platform library this process runs; empty paths when its file
// cannot be found.
InstallLayout InstalledLayout();

}  // namespace korvane::platform
