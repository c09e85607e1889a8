// Where this system keeps its files on this machine.
//
// One root directory holds everything: the registry files, the "system
// directory" (configuration database) and the "Windows directory" (state files
// of the service layer). The root comes from the environment variable
// KORVANE_ROOT and defaults to /var/lib/korvane.
//
// Thread rules: every function reads the environment on each call (tests give
// each case its own root), so results are never cached. Safe from any thread
// as long as no thread changes the environment at the same time. Nothing here
// creates directories; whoever writes below a location creates it on demand.
#pragma once

#include <filesystem>

namespace korvane::platform {

// $KORVANE_ROOT when set and not empty, else /var/lib/korvane.
std::filesystem::path RootDirectory();

// RootDirectory()/system: the configuration database lives here.
std::filesystem::path SystemDirectory();

// RootDirectory()/windows: state files of the service layer.
std::filesystem::path WindowsDirectory();

}  // namespace korvane::platform
