// The files behind the registry roots: loads a root's tree (parsed again only
// when its file's text changed) and applies a change as lock, load, modify,
// write a temporary file, flush, rename, unlock. Safe from any thread and process.
#pragma once

#include <filesystem>
#include <functional>

#include "registry_tree.h"

namespace korvane::platform {

// What a read makes of a file with lines that could not be read: it reads the rest, or
// (for a copy that must be whole, such as a backup) fails with ERROR_BADDB.
enum class SkippedLines { kReadTheRest, kRefuse };

// Calls `read` with the root's current tree (empty when no file exists yet).
LSTATUS ReadRegistry(RegRoot root, const std::function<LSTATUS(const RegistryNode&)>& read,
                     SkippedLines skipped = SkippedLines::kReadTheRest);

// Calls `change` on a copy of the root's tree; when it succeeds and sets
// *changed, the copy is stored. The change runs under the cross-process lock.
// A change to a file with lines that could not be read fails with ERROR_BADDB.
LSTATUS WriteRegistry(RegRoot root,
                      const std::function<LSTATUS(RegistryNode&, bool* changed)>& change);

// Writes text to `file` through a flushed temporary file and a rename,
// owner-only. With `exclusive`, fails with ERROR_ALREADY_EXISTS when the file exists.
LSTATUS WriteFileAtomically(const std::filesystem::path& file, const std::string& text,
                            bool exclusive);
// Reads a whole file; ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS ReadWholeFile(const std::filesystem::path& file, std::string* text);

LSTATUS ErrorFromErrno(int error);

}  // namespace korvane::platform
