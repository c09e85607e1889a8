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
// creates directories on its own; whoever writes below a location creates it on
// demand with CreateDirectories.
#pragma once

#include <filesystem>
#include <system_error>

namespace korvane::platform {

// $KORVANE_ROOT when set and not empty, else /var/lib/korvane.
std::filesystem::path RootDirectory();

// RootDirectory()/system: the configuration database lives here.
std::filesystem::path SystemDirectory();

// RootDirectory()/windows: state files of the service layer.
std::filesystem::path WindowsDirectory();

// Creates `dir` and its missing parents with no more access than `mode` (owner
// all, group read and search by default) whatever the process's umask: the
// directories hold the configuration database and service state, which other
// local users must not replace. Directories that exist keep their modes.
std::error_code CreateDirectories(const std::filesystem::path& dir, unsigned mode = 0750);

}  // namespace korvane::platform
