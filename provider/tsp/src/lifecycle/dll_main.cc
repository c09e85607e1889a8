// DllMain: what the provider does when the library is loaded and unloaded. The lock itself
// is a static object of the core, alive for the whole load.
#include <cstdio>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/provider_store.h"
#include "korvane/provider_tsp/thread_ids.h"

using korvane::tapi::BOOL;
using korvane::tapi::DWORD;
using namespace korvane::provider;

namespace korvane::provider {
namespace {

const char* ReasonName(DWORD reason) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return "DLL_PROCESS_ATTACH";
    case DLL_PROCESS_DETACH:
      return "DLL_PROCESS_DETACH";
    case DLL_THREAD_ATTACH:
      return "DLL_THREAD_ATTACH";
    case DLL_THREAD_DETACH:
      return "DLL_THREAD_DETACH";
    default:
      return nullptr;
  }
}

void TraceReason(const char* name, const void* module) {
  char text[256];
  std::snprintf(text, sizeof text,
                "\n\nXelt_3rd.TSP: DllMain, %s, load address: %0*llXH, GetCurrentProcessId(): "
                "%08XH (%u), GetCurrentThreadId(): %08XH (%u) \n\n",
                name, static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)),
                CurrentProcessId(), CurrentProcessId(), CurrentThreadId(), CurrentThreadId());
  TspOutputDebugString(text);
}

}  // namespace
}  // namespace korvane::provider

extern "C" BOOL DllMain(korvane::tapi::HINSTANCE hinstDLL, DWORD fdwReason, korvane::tapi::LPVOID) {
  const char* name = ReasonName(fdwReason);
  if (fdwReason == DLL_PROCESS_ATTACH) {
    // Traces are on until a configuration is copied in, so the attach itself is traced.
    Core().XeltCfg.dwTrace = 1;
    Lifecycle().hModule = hinstDLL;
    // The lower libraries ask the provider through these from the first entry point on.
    korvane::provider::InstallProviderInterfaces();
    korvane::provider::InstallProviderStore();
  }
  TraceReason(name != nullptr ? name : "Unknown", hinstDLL);
  return name != nullptr ? 1 : 0;
}
