// korvane_regsvr [-u] <library>: registers an in-process server by calling its
// DllRegisterServer (or, with -u, its DllUnregisterServer), as the system's registration
// program does for in-process servers. The library must be named by an absolute path that
// the COM-like layer trusts (see com.h); nothing else is loaded.
//
// Exit status: 0 when the entry point returned S_OK; 1 when the library could not be
// loaded, lacks the entry point or the entry point failed (its HRESULT on standard
// error); 2 for a wrong command line.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "korvane/platform/com.h"
#include "korvane/platform/hresult.h"

namespace {

using korvane::platform::HRESULT;

int Usage() {
  std::fprintf(stderr, "usage: korvane_regsvr [-u] <absolute path of the library>\n");
  return 2;
}

int Fail(const char* what, const std::filesystem::path& library) {
  std::fprintf(stderr, "korvane_regsvr: %s: %s\n", library.c_str(), what);
  return 1;
}

int CallEntryPoint(const std::filesystem::path& library, const char* entryPoint) {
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
  int next = 1;
  if (next < argc && std::string_view(argv[next]) == "-u") {
    unregister = true;
    ++next;
  }
  if (argc - next != 1 || argv[next][0] == '\0') return Usage();
  return CallEntryPoint(argv[next], unregister ? "DllUnregisterServer" : "DllRegisterServer");
}
