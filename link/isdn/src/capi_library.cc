/*
 * Turns a configured library name into a loaded CAPI library with its entry points filled in. Load
 * first drops whatever was loaded, maps the name to a file name, tries the directory from the
 * registry if one is set, and falls back to the loader's own search. The entry points are then
 * resolved as a set, and a missing one undoes the load, so after Load the pointers are either all
 * set or all null.
 */
#include "capi_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "korvane/platform/com.h"
#include "korvane/platform/registry.h"

namespace korvane::link {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  // The cast is needed because std::tolower is undefined for negative char values.
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The configured CAPI directory, or empty when none (or not an absolute path) is set.
std::filesystem::path ConfiguredDirectory() {
  platform::RegKey key;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, CCstaCapiLibrary::kSettingsKey,
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS) {
    return {};
  }
  std::string directory;
  if (key.QueryString(CCstaCapiLibrary::kDirectoryValue, &directory) != platform::ERROR_SUCCESS) {
    return {};
  }
  // A relative path counts as unset, since its meaning would depend on the process's current
  // directory.
  std::filesystem::path path(directory);
  return path.is_absolute() ? path : std::filesystem::path();
}

template <typename Fn>
bool Resolve(void* handle, const char* name, Fn* entry) {
  *entry = reinterpret_cast<Fn>(::dlsym(handle, name));
  return *entry != nullptr;
}

}  // namespace

HRESULT CCstaCapiLibrary::FileNameFor(std::string_view configured, std::string* fileName) {
  if (configured.empty() || SameLetters(configured, kWindowsName)) {
    *fileName = kLinuxName;
    return S_OK;
  }
  // A slash would make dlopen treat the name as a path, and an embedded null would end it early at
  // c_str, so the file opened would differ from the name configured.
  bool bare = configured.find('/') == std::string_view::npos &&
              configured.find('\0') == std::string_view::npos && configured != "." &&
              configured != "..";
  if (!bare) return kBadName;
  *fileName = configured;
  return S_OK;
}

HRESULT CCstaCapiLibrary::Load(std::string_view configured) {
  Unload();
  std::string fileName;
  if (HRESULT hr = FileNameFor(configured, &fileName); hr != S_OK) return hr;

  std::filesystem::path directory = ConfiguredDirectory();
  if (!directory.empty()) {
    std::filesystem::path candidate = directory / fileName;
    if (platform::IsTrustedModulePath(candidate)) {
      // RTLD_NOW makes unresolved functions fail here rather than at their first call; a failure
      // falls through to the bare-name search below.
      handle_ = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle_ != nullptr) loadedFrom_ = candidate.string();
    }
  }
  if (handle_ == nullptr) {
    // A bare name: the loader searches the system's library path only.
    handle_ = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) loadedFrom_ = fileName;
  }
  if (handle_ == nullptr) return kNotFound;
  if (!ResolveEntryPoints()) {
    // Also clears the pointers that were resolved before the missing one.
    Unload();
    return kEntryMissing;
  }
  return S_OK;
}

bool CCstaCapiLibrary::ResolveEntryPoints() {
  // The three text queries are required too, although the link never calls them.
  return Resolve(handle_, capi::kIsInstalled, &isInstalled) &&
         Resolve(handle_, capi::kRegister, &registerApplication) &&
         Resolve(handle_, capi::kRelease, &release) &&
         Resolve(handle_, capi::kPutMessage, &putMessage) &&
         Resolve(handle_, capi::kGetMessage, &getMessage) &&
         Resolve(handle_, capi::kWaitForMessage, &waitForMessage) &&
         Resolve(handle_, capi::kGetManufacturer, &getManufacturer) &&
         Resolve(handle_, capi::kGetVersion, &getVersion) &&
         Resolve(handle_, capi::kGetSerialNumber, &getSerialNumber) &&
         Resolve(handle_, capi::kGetProfile, &getProfile);
}

void CCstaCapiLibrary::Unload() {
  // The pointers lead into the library's code, so none may outlive the handle. A repeated call
  // does nothing more, as a null handle skips dlclose.
  isInstalled = nullptr;
  registerApplication = nullptr;
  release = nullptr;
  putMessage = nullptr;
  getMessage = nullptr;
  waitForMessage = nullptr;
  getManufacturer = nullptr;
  getVersion = nullptr;
  getSerialNumber = nullptr;
  getProfile = nullptr;
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
  loadedFrom_.clear();
}

}  // namespace korvane::link
