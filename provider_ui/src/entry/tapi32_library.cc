/*
 * Loads the TAPI library named in the registry and looks up its functions at run time. Open gives
 * null at the first step that fails; otherwise the returned object owns the handle and closes it
 * when destroyed. Pointers got through Find, including those in Tapi32Functions, can be called
 * only while that object lives.
 */
#include "korvane/provider_ui/tapi32_library.h"

#include <filesystem>
#include <string>

#include "korvane/platform/com.h"
#include "korvane/platform/registry.h"

namespace korvane::provider_ui {

std::unique_ptr<Tapi32Library> Tapi32Library::Open() {
  platform::RegKey key;
  std::string text;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony",
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS ||
      key.QueryString("Tapi32Library", &text) != platform::ERROR_SUCCESS) {
    return nullptr;
  }
  const std::filesystem::path path(text);
  // Never a search path, never a file another user could have replaced.
  if (!path.is_absolute() || !platform::IsTrustedModulePath(path)) return nullptr;
  // RTLD_NOW makes an unresolved function fail here and not at its first call.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<Tapi32Library>(new Tapi32Library(handle));
}

Tapi32Library::~Tapi32Library() { ::dlclose(handle_); }

Tapi32Functions::Tapi32Functions(const Tapi32Library& library) {
// One name serves as the member, as the symbol to find and, through decltype, as the pointer's
// type, so the three cannot drift apart.
#define KORVANE_FIND(name) name = library.Find<decltype(::name)>(#name);
  KORVANE_FIND(lineGetProviderList)
  KORVANE_FIND(lineInitialize)
  KORVANE_FIND(lineNegotiateAPIVersion)
  KORVANE_FIND(lineGetDevCaps)
  KORVANE_FIND(lineGetAddressCaps)
  KORVANE_FIND(lineShutdown)
  KORVANE_FIND(phoneInitialize)
  KORVANE_FIND(phoneNegotiateAPIVersion)
  KORVANE_FIND(phoneOpen)
  KORVANE_FIND(phoneGetID)
  KORVANE_FIND(phoneClose)
  KORVANE_FIND(phoneShutdown)
#undef KORVANE_FIND
}

}  // namespace korvane::provider_ui
