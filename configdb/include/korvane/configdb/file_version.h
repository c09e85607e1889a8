// File versions of this system's programs by file name: what a program's version resource
// gives elsewhere. A program (or a test) registers the versions; the dispatcher's own file
// "QVRService.exe" is registered with the build's version. Names compare exactly; a name
// nobody registered reads the stamp of its installed file (<korvane/platform/file_version.h>).
// Safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace korvane::configdb {

// Replaces the version of the file; an empty version removes it.
void RegisterFileVersion(std::string_view file, std::string_view version);

// The registered version of the file, else the version stamped into its installed file,
// else empty.
std::string GetFileVersionText(std::string_view file);

}  // namespace korvane::configdb
