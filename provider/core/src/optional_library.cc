/*
 * Finds a shared library that may be absent, loads it and reports where it was mapped. The
 * candidates are at most two absolute paths, the directory of this module before the one
 * configured in the registry.
 */
#include "korvane/provider/optional_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cinttypes>
#include <cstdio>
#include <system_error>

#include "korvane/platform/com.h"
#include "korvane/platform/registry.h"
#include "korvane/provider/provider_key.h"

namespace korvane::provider {
namespace {

// An empty path stands for a missing key or value; it is not absolute, so the caller adds no
// candidate for it.
std::filesystem::path ExtensionDirectory() {
  platform::RegKey key;
  std::string directory;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey,
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS ||
      key.QueryString(kExtensionDirectoryValue, &directory) != platform::ERROR_SUCCESS) {
    return {};
  }
  return directory;
}

}  // namespace

std::vector<std::filesystem::path> OptionalLibraryCandidates(std::string_view fileName) {
  std::vector<std::filesystem::path> candidates;
  // A name with a directory part could reach outside the two directories.
  if (fileName.empty() || fileName.find('/') != std::string_view::npos) return candidates;
  const std::filesystem::path own =
      platform::ModulePathOf(reinterpret_cast<const void*>(&OptionalLibraryCandidates));
  if (own.is_absolute()) candidates.push_back(own.parent_path() / fileName);
  const std::filesystem::path configured = ExtensionDirectory();
  if (configured.is_absolute()) candidates.push_back(configured / fileName);
  return candidates;
}

// The first existing candidate decides: if it fails the path check or dlopen, the result is null
// and the next one is not tried. loadedFrom is written only on success.
void* LoadOptionalLibrary(std::string_view fileName, std::filesystem::path* loadedFrom) {
  for (const std::filesystem::path& candidate : OptionalLibraryCandidates(fileName)) {
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) continue;
    if (!platform::IsTrustedModulePath(candidate)) return nullptr;
    void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr && loadedFrom != nullptr) *loadedFrom = candidate;
    return library;
  }
  return nullptr;
}

std::uintptr_t LoadAddressOf(void* library) {
  link_map* map = nullptr;
  if (library == nullptr || ::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
    return 0;
  }
  return static_cast<std::uintptr_t>(map->l_addr);
}

std::string LoadAddressText(void* library) {
  char text[64];
  const std::uintptr_t address = LoadAddressOf(library);
  // The width is two digits per address byte, so 0x7F00 in 8 bytes prints as 0000000000007F00H,
  // and a failed lookup prints as zeros.
  std::snprintf(text, sizeof text, "%0*" PRIXPTR "H", static_cast<int>(2 * sizeof address),
                address);
  return text;
}

}  // namespace korvane::provider
