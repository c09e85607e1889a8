/*
 * Loads a telephony provider's shared library and fills a table with its TSPI_ entry points. An
 * export the library lacks is listed as missing and replaced by a stub that returns an "operation
 * unavailable" error, so callers can call through the table without testing for null. Missing
 * mandatory exports make the load fail.
 */
#include "korvane/tapi/host/provider_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

#include "korvane/platform/com.h"

namespace korvane::tapi::host {
namespace {

enum class Kind { Mandatory, Line, Phone };

template <LONG kResult, typename Function>
struct Unavailable;
// The partial specialisation takes the argument list from the function pointer type, so each stub
// matches its table slot exactly and ignores its arguments.
template <LONG kResult, typename... Args>
struct Unavailable<kResult, LONG (*)(Args...)> {
  static LONG Call(Args...) { return kResult; }
};

template <typename Function>
Function StubFor(Kind kind) {
  // Phone functions need the PHONEERR_ code because their callers read results in that range;
  // Mandatory and Line both get the LINEERR_ one.
  return kind == Kind::Phone ? &Unavailable<PHONEERR_OPERATIONUNAVAIL, Function>::Call
                             : &Unavailable<LINEERR_OPERATIONUNAVAIL, Function>::Call;
}

}  // namespace

bool ProviderLibrary::Has(const std::string& exportName) const {
  // The table cannot answer this, since stubs fill its gaps; the list of missing names can.
  return handle != nullptr &&
         std::find(missing.begin(), missing.end(), exportName) == missing.end();
}

void* LoadTrustedLibrary(const std::filesystem::path& path, std::string* error) {
  // The path is checked before dlopen because loading already runs the library's initialisers.
  if (!path.is_absolute() || !platform::IsTrustedModulePath(path)) {
    *error = "not a trusted library path: " + path.string();
    return nullptr;
  }
  // dlopen keeps one handle per file; the lock keeps the error text ours.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = ::dlerror();
    *error = "cannot load " + path.string() + ": " + (text != nullptr ? text : "");
  }
  return handle;
}

LONG LoadProvider(const std::filesystem::path& path, ProviderLibrary* library, std::string* error) {
  *library = ProviderLibrary{};
  library->path = path;
  library->handle = LoadTrustedLibrary(path, error);
  if (library->handle == nullptr) return LINEERR_NODRIVER;
  std::vector<std::string> missingMandatory;
  TspiTable& table = library->tspi;
// The macro body runs once for each entry of the included list. A gap is recorded before the stub
// overwrites the null, and the loop over mandatory names comes later so that one error message
// reports all of them.
#define KORVANE_TSPI(name, kind)                                                                \
  table.name = reinterpret_cast<decltype(table.name)>(::dlsym(library->handle, "TSPI_" #name)); \
  if (table.name == nullptr) {                                                                  \
    library->missing.push_back("TSPI_" #name);                                                  \
    if (Kind::kind == Kind::Mandatory) missingMandatory.push_back("TSPI_" #name);               \
    table.name = StubFor<decltype(table.name)>(Kind::kind);                                     \
  }
#include "korvane/tapi/host/tspi_functions.inc"
#undef KORVANE_TSPI
  if (!missingMandatory.empty()) {
    std::string names;
    for (const std::string& name : missingMandatory) names += (names.empty() ? "" : ", ") + name;
    *error = path.string() + " lacks " + names;
    return LINEERR_NODRIVER;
  }
  return 0;
}

}  // namespace korvane::tapi::host
