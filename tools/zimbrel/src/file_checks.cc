/*
 * Judges files by type, owner and access rights and answers in Windows error numbers, with a
 * failed lstat or stat translated from errno. The restore check asks who else could have changed
 * the file; the other two ask what this process may do.
 */
#include "file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "korvane/platform/hresult.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/system_message.h"

namespace korvane::zimbrel {
namespace {

bool OwnedByUsAndWritableByNoOneElse(const struct stat& st) {
  const bool owner = st.st_uid == ::geteuid() || st.st_uid == 0;
  // Mode 0644 has neither bit and passes; 0620 keeps the group's write bit and fails.
  return owner && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool MayWrite(const std::filesystem::path& path, int mode) {
  // AT_EACCESS tests with the effective user and group ids; without it the real ids would count.
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace

std::uint32_t CheckRestorableFile(const std::filesystem::path& file) {
  struct stat st {};
  // lstat looks at a symbolic link itself, so a link fails S_ISREG even when its target is a
  // regular file.
  if (::lstat(file.c_str(), &st) != 0) return platform::WindowsErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode) || !OwnedByUsAndWritableByNoOneElse(st)) {
    return platform::ERROR_ACCESS_DENIED;
  }
  struct stat dir {};
  if (::stat(DirectoryOf(file).c_str(), &dir) != 0) return platform::WindowsErrorFromErrno(errno);
  if (!OwnedByUsAndWritableByNoOneElse(dir)) return platform::ERROR_ACCESS_DENIED;
  return platform::ERROR_SUCCESS;
}

std::uint32_t CheckReplaceableFile(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return platform::WindowsErrorFromErrno(errno);
  // A rename over the old file needs write and search rights on the directory, not on the file, so
  // the file's own mode is not asked.
  if (S_ISDIR(st.st_mode) || !MayWrite(DirectoryOf(file), W_OK | X_OK)) {
    return platform::ERROR_ACCESS_DENIED;
  }
  return platform::ERROR_SUCCESS;
}

std::uint32_t CheckRegistryWriteRight() {
  const std::filesystem::path store = platform::RegistryFileOf(platform::HKEY_LOCAL_MACHINE);
  // A store that does not exist yet needs just the writable directory; an existing one must be
  // writable itself as well.
  const bool may = MayWrite(store.parent_path(), W_OK | X_OK) &&
                   (::access(store.c_str(), F_OK) != 0 || MayWrite(store, W_OK));
  return may ? platform::ERROR_SUCCESS : platform::ERROR_NOT_ALL_ASSIGNED;
}

}  // namespace korvane::zimbrel
