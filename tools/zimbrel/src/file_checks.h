// What Zimbrel asks of the file system before it touches the backup file or the registry.
// Each answers 0 or the Windows error number that stops the step.
#pragma once

#include <cstdint>
#include <filesystem>

namespace korvane::zimbrel {

// A backup file may be restored when it is a regular file owned by this user or by root and
// writable by nobody else, in a directory of the same kind: otherwise another local user
// could have planted registry values in it. 2 when it is missing, 5 when it is refused.
std::uint32_t CheckRestorableFile(const std::filesystem::path& file);

// The old backup can be replaced by a new one: 2 when there is none, 5 when it is a
// directory or its directory cannot be written.
std::uint32_t CheckReplaceableFile(const std::filesystem::path& file);

// This process may write the registry's store, the right that stands for the backup and
// restore privileges: 0, else 1300 (not all privileges assigned).
std::uint32_t CheckRegistryWriteRight();

}  // namespace korvane::zimbrel
