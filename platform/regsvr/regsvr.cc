// korvane_regsvr [-u] <library>: registers an in-process server by calling its
// DllRegisterServer (or, with -u, its DllUnregisterServer), as the system's registration
// program does for in-process servers. The library must be named by an absolute path that
// the COM-like layer trusts (see com.h); nothing else is loaded.
//
// Exit status: 0 when the entry point returned S_OK; 1 when the library could not be
// loaded, lacks the entry point or the entry point failed (its HRESULT on standard
// error); 2 for a wrong command line, explained in one line on standard error.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "korvane/platform/com.h"
#include "korvane/platform/hresult.h"

namespace {

using korvane::platform::HRESULT;

constexpr const char* kUsage =
    "usage: korvane_regsvr [-u] LIBRARY\n"
    "\n"
    "Registers the in-process server LIBRARY by calling its DllRegisterServer, so that\n"
    "programs can create its objects by class id; with -u it removes the registration\n"
    "through its DllUnregisterServer. LIBRARY is an absolute path of a file that only its\n"
    "owner (root or you) may change, such as lib/korvane/libkorvane-asn1.so of the\n"
    "installation, the link server. The registry is kept below $KORVANE_ROOT (default\n"
    "/var/lib/korvane).\n"
    "\n"
    "  -u          unregisters LIBRARY\n"
    "  --help, -h  prints this text\n"
    "\n"
    "Exit status: 0 done, 1 failed (standard error says why), 2 bad arguments.\n";

int BadArguments(const std::string& why) {
  std::fprintf(stderr, "korvane_regsvr: %s (see korvane_regsvr --help)\n", why.c_str());
  return 2;
}

int Fail(const char* what, const std::filesystem::path& library) {
  std::fprintf(stderr, "korvane_regsvr: %s: %s\n", library.c_str(), what);
  return 1;
}

int CallEntryPoint(const std::filesystem::path& library, const char* entryPoint) {
  std::error_code error;
  if (!library.is_absolute()) return Fail("not an absolute path", library);
  if (!std::filesystem::exists(library, error)) return Fail("no such file", library);
  if (!korvane::platform::IsTrustedModulePath(library)) {
    return Fail("not an absolute path of a file that only its owner (root or you) may change",
                library);
  }
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "korvane_regsvr: %s\n", ::dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, entryPoint));
  if (entry == nullptr) {
    ::dlclose(handle);
    std::fprintf(stderr, "korvane_regsvr: %s: no entry point %s\n", library.c_str(), entryPoint);
    return 1;
  }
  const HRESULT result = entry();
  // The library stays loaded until exit: what it registered (threads, handlers) may
  // still refer to its code.
  if (result != korvane::platform::S_OK) {
    std::fprintf(stderr, "korvane_regsvr: %s in %s failed: 0x%08X\n", entryPoint, library.c_str(),
                 static_cast<unsigned>(result));
    return 1;
  }
  std::printf("%s in %s succeeded.\n", entryPoint, library.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-u") {
      if (unregister || library != nullptr) return BadArguments("-u goes once, before LIBRARY");
      unregister = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return BadArguments("unknown option " + std::string(argument));
    } else if (library != nullptr) {
      return BadArguments("one LIBRARY only, not also '" + std::string(argument) + "'");
    } else if (argument.empty()) {
      return BadArguments("the name of LIBRARY is empty");
    } else {
      library = argv[i];
    }
  }
  if (library == nullptr) return BadArguments("no LIBRARY given");
  return CallEntryPoint(library, unregister ? "DllUnregisterServer" : "DllRegisterServer");
}
