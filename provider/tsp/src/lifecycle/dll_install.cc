// DllInstallServer and DllUninstallServer: the provider's own registration with the
// telephony server through tapi32 (the stand-in the host names in the registry, loaded by
// its absolute path and only when trusted, never from a search path) and of its event
// source, whose message file is the provider's own module.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "korvane/platform/com.h"
#include "korvane/platform/registry.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider_tsp/provider_lifecycle.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;
namespace platform = korvane::platform;

namespace korvane::provider {
namespace {

constexpr std::string_view kTelephonyKey = "Software\\Korvane\\Telephony";
constexpr std::string_view kTapi32Value = "Tapi32Library";
constexpr DWORD kProviderListVersion = 0x00020000;
constexpr DWORD kFirstProviderListSize = 24;

using LineAddProvider = LONG (*)(tapi::LPCSTR, tapi::HWND, tapi::LPDWORD);
using LineGetProviderList = LONG (*)(DWORD, tapi::LPLINEPROVIDERLIST);
using LineRemoveProvider = LONG (*)(DWORD, tapi::HWND);

// The tapi32 stand-in, unloaded again when the scope ends.
class Tapi32 {
 public:
  // Each failure leaves handle_ null, which Resolve and the destructor both accept, so
  // construction needs no separate error result.
  Tapi32() {
    platform::RegKey key;
    std::string path;
    if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kTelephonyKey,
                               platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS ||
        key.QueryString(kTapi32Value, &path) != platform::ERROR_SUCCESS) {
      TspOutputDebugString("\n\nXelt_3rd.TSP: tapi32 is not registered\n\n");
      return;
    }
    const std::filesystem::path library(path);
    // Both checks come before dlopen, because loading a library already runs its initialisers. A
    // bare file name would also make dlopen use its search path.
    if (!library.is_absolute() || !platform::IsTrustedModulePath(library)) {
      TspOutputDebugString("\n\nXelt_3rd.TSP: tapi32 refused: " + path + "\n\n");
      return;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving those of others loaded later.
    handle_ = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) TspOutputDebugString("\n\nXelt_3rd.TSP: tapi32 did not load\n\n");
  }
  // Function pointers obtained from Resolve must not be used after this point.
  ~Tapi32() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  // A copy would close the same handle a second time.
  Tapi32(const Tapi32&) = delete;
  Tapi32& operator=(const Tapi32&) = delete;

  // Gives null both for a library that did not load and for a missing symbol, so callers need just
  // one check.
  template <typename Function>
  Function Resolve(const char* name) const {
    return handle_ == nullptr ? nullptr : reinterpret_cast<Function>(::dlsym(handle_, name));
  }

 private:
  void* handle_ = nullptr;
};

std::string OwnModulePath() {
  // Any object of this library names its file; the lifecycle state may be a test's own.
  static const char inThisLibrary = 0;
  return platform::ModulePathOf(&inThisLibrary).string();
}

// Compares the file name alone, without regard to case and accepting either slash, so
// "C:\dir\NAME" and "name" match alike.
bool IsProviderFile(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return std::equal(file.begin(), file.end(), kProviderFileName.begin(), kProviderFileName.end(),
                    [](char a, char b) {
                      // tolower is undefined for negative values other than EOF, which a plain
                      // char above 127 can be.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

// The provider list, grown to its needed size; empty when a call fails.
std::vector<std::uint8_t> ProviderList(LineGetProviderList getList) {
  // The first call offers a small buffer to learn the needed size. If 24 bytes are offered and 300
  // needed, the buffer becomes 300 zeroed bytes and the call is repeated; the loop also covers a
  // list that grows between calls.
  std::vector<std::uint8_t> buffer(kFirstProviderListSize);
  for (;;) {
    // Taken anew in each round, since assign may move the buffer.
    auto* list = reinterpret_cast<tapi::LINEPROVIDERLIST*>(buffer.data());
    list->dwTotalSize = static_cast<DWORD>(buffer.size());
    if (getList(kProviderListVersion, list) != 0) return {};
    if (list->dwNeededSize <= list->dwTotalSize) return buffer;
    buffer.assign(list->dwNeededSize, 0);
  }
}

// Finds the provider by file name, because removal needs the permanent id that the list holds.
// Offsets and sizes in the list are checked against the buffer before use.
void RemoveProviderEntry(LineGetProviderList getList, LineRemoveProvider removeProvider) {
  const std::vector<std::uint8_t> buffer = ProviderList(getList);
  if (buffer.empty()) return;
  const auto* list = reinterpret_cast<const tapi::LINEPROVIDERLIST*>(buffer.data());
  // Trusts neither size alone: reading stops at the smaller of the reported used size and the
  // bytes actually held.
  const std::uint64_t end = std::min<std::uint64_t>(list->dwUsedSize, buffer.size());
  for (DWORD n = 0; n < list->dwNumProviders; ++n) {
    // Computed in 64 bits, so a large offset or count cannot wrap around to a small position that
    // passes the check.
    const std::uint64_t at =
        list->dwProviderListOffset + std::uint64_t{n} * sizeof(tapi::LINEPROVIDERENTRY);
    // Entries lie in ascending order, so once one does not fit, no later one can. A bad name range
    // below concerns a single entry and only skips that one.
    if (at + sizeof(tapi::LINEPROVIDERENTRY) > end) return;
    tapi::LINEPROVIDERENTRY entry;
    // Copied out because the offset may not be aligned for the structure.
    std::memcpy(&entry, buffer.data() + at, sizeof entry);
    const std::uint64_t nameEnd =
        std::uint64_t{entry.dwProviderFilenameOffset} + entry.dwProviderFilenameSize;
    if (nameEnd > end) continue;
    const char* name =
        reinterpret_cast<const char*>(buffer.data() + entry.dwProviderFilenameOffset);
    // The stored size may include a terminator, so the name ends at the first zero byte or at that
    // size.
    if (IsProviderFile(std::string_view(name, ::strnlen(name, entry.dwProviderFilenameSize)))) {
      removeProvider(entry.dwPermanentProviderID, nullptr);
      return;
    }
  }
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG DllInstallServer() {
  {
    // The inner scope unloads tapi32 before the event source is added, a step that runs even when
    // tapi32 could not be loaded.
    Tapi32 tapi32;
    if (auto addProvider = tapi32.Resolve<LineAddProvider>("lineAddProvider")) {
      DWORD permanentId = 0;
      const std::string file(kProviderFileName);
      addProvider(file.c_str(), nullptr, &permanentId);
    }
  }
  AddEventSource(kEventSourceName, OwnModulePath(), kEventTypesSupported);
  return 0;
}

extern "C" LONG DllUninstallServer() {
  {
    Tapi32 tapi32;
    // Both functions are needed, one to find the id and one to remove it, so the entry stays if
    // either is missing. The event source is removed regardless.
    auto getList = tapi32.Resolve<LineGetProviderList>("lineGetProviderList");
    auto removeProvider = tapi32.Resolve<LineRemoveProvider>("lineRemoveProvider");
    if (getList != nullptr && removeProvider != nullptr)
      RemoveProviderEntry(getList, removeProvider);
  }
  RemoveEventSource(kEventSourceName);
  return 0;
}
