// The provider module's load and unload hooks: DllMain with the process reasons and the
// module's load address as its handle. Only the module compiles this file, so a program
// that links the provider's library directly runs no hook.
#include <dlfcn.h>

#include "korvane/provider_tsp/provider_lifecycle.h"

namespace {

korvane::tapi::HINSTANCE ThisModule() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ThisModule), &info) == 0) return nullptr;
  return static_cast<korvane::tapi::HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void OnLoad() {
  DllMain(ThisModule(), korvane::provider::DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void OnUnload() {
  DllMain(ThisModule(), korvane::provider::DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
