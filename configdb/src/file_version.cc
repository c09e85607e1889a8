/*
 * Answers file version queries from a process-wide, mutex-guarded table first and from the
 * platform's installed files otherwise.
 */
#include "korvane/configdb/file_version.h"

#include <map>
#include <mutex>

#include "korvane/platform/file_version.h"

namespace korvane::configdb {
namespace {

struct Versions {
  std::mutex mutex;
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> byFile{
      {"QVRService.exe", KORVANE_BUILD_FILE_VERSION}};
};

Versions& TheVersions() {
  // Built on first use, so even a call made during static initialization finds the table ready.
  static Versions versions;
  return versions;
}

}  // namespace

void RegisterFileVersion(std::string_view file, std::string_view version) {
  Versions& versions = TheVersions();
  std::lock_guard lock(versions.mutex);
  // An empty version withdraws the entry, and lookups go to the platform again.
  if (version.empty()) {
    if (auto found = versions.byFile.find(file); found != versions.byFile.end()) {
      versions.byFile.erase(found);
    }
    return;
  }
  versions.byFile.insert_or_assign(std::string(file), std::string(version));
}

std::string GetFileVersionText(std::string_view file) {
  {
    Versions& versions = TheVersions();
    std::lock_guard lock(versions.mutex);
    if (auto found = versions.byFile.find(file); found != versions.byFile.end()) {
      return found->second;
    }
  }
  return platform::GetInstalledFileVersion(file);
}

}  // namespace korvane::configdb
