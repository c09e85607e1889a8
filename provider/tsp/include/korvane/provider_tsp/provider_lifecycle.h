// What the provider keeps of its own lifecycle beside the values of provider_values.h: its
// module, TAPI's provider id, whether providerInit succeeded, and the number of
// extended-services devices that enumeration settled. Read and written under the provider
// lock.
//
// The provider is one shared library, "Xelt_3rd.tsp" of the telephony server, installed as
// kProviderFileName beside its UI library kUiLibraryFileName; DllMain runs from the
// library's load and unload hooks with the process reasons.
#pragma once

#include <string_view>

#include "korvane/tapi/tspi.h"

namespace korvane::provider {

inline constexpr std::string_view kProviderFileName = "libkorvane-xelt3rd.so";
inline constexpr char16_t kUiLibraryFileName[] = u"libkorvane-xelt3rd-ui.so";

inline constexpr tapi::DWORD DLL_PROCESS_DETACH = 0;
inline constexpr tapi::DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr tapi::DWORD DLL_THREAD_ATTACH = 2;
inline constexpr tapi::DWORD DLL_THREAD_DETACH = 3;

// The provider's load address (its module handle); written as 8 bytes of raw data into the
// "StartUp" and "Shutdown" events.
// member of the lifecycle state (lifecycle_state.h): hModule
// member of the lifecycle state (lifecycle_state.h): dwPermanentProviderID
// Set by the last step of a successful providerInit and never cleared: one start per load.
// member of the lifecycle state (lifecycle_state.h): bProviderInitialized

// 0 without the extension library, else dwNumNodes (at most 64) for node types 3 and 5 and
// 1 for the others.
tapi::DWORD NumExtDevices();

// Back to the state of a fresh load (for tests that start the provider more than once in
// one process).
void ResetProviderLifecycleForTest();

}  // namespace korvane::provider

extern "C" {
korvane::tapi::BOOL DllMain(korvane::tapi::HINSTANCE hinstDLL, korvane::tapi::DWORD fdwReason,
                            korvane::tapi::LPVOID lpvReserved);
// S_OK always (0).
korvane::tapi::LONG DllInstallServer();
korvane::tapi::LONG DllUninstallServer();
}
