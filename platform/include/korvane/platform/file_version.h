// File versions of this system's deliverables, read from the stamp that the build writes
// into each of them (file_version_note.h) without loading the file: what a version
// resource gives on Windows.
//
// Installed files: the system's own names for its files ("Asn1.dll", "QVRService.exe",
// "Xlt3rdUI.dll") stand for files in the install directories, the setting
// KORVANE_INSTALL_DIRS (directories separated by ':'), or when it is unset the installed
// programs, libraries and plug-ins around the platform library (install_layout.h). A name
// <stem>.<extension> is, compared without regard to ASCII letter case, the first of: the name
// itself, <stem>, korvane-<stem>, lib<stem>.so, libkorvane-<stem>.so, searched directory by
// directory. So "QVRService.exe" finds the program qvrservice and "Asn1.dll" the library
// libkorvane-asn1.so.
//
// Failures are empty results: no such file, no stamp, a damaged or foreign file. Any file
// may be read: the reader checks every size and offset against the file, reads regular
// files only and at most a bounded amount of each. Safe from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

// The version text stamped into the file, "" when it has none.
std::string ReadFileVersionStamp(const std::filesystem::path& file);

// Whether the file carries the applet note (file_version_note.h): read as the stamp is,
// without loading the file.
bool HasAppletNote(const std::filesystem::path& file);

// The directories searched for installed files, in order.
std::vector<std::filesystem::path> InstallDirectories();

// The installed file the system's name stands for, empty when there is none. A name that
// holds a '/' or is "." or ".." finds nothing.
std::filesystem::path FindInstalledFile(std::string_view name);

// The version stamped into the installed file of that name, "" when none.
std::string GetInstalledFileVersion(std::string_view name);

}  // namespace korvane::platform
