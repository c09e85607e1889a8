// The provider's side of the device-specific extension library: loading it at device
// enumeration, unloading it at shutdown, and the calls into it. Each call goes to the
// library only while it is loaded with its required entry points (bExtendedServices) and the
// entry point is there; otherwise it is skipped and gives false (the device-specific requests:
// LINEERR_OPERATIONFAILED, PHONEERR_OPERATIONFAILED).
//
// The library is looked for only by absolute path (optional_library.h) and loaded only from a
// trusted path. Its callbacks are in extension_callbacks.h.
//
// Thread rules: every function takes the provider lock, so a call into the library and the
// unload exclude each other.
#pragma once

#include <cstddef>
#include <string_view>

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The library of a node type: libKavexV.so for 3 and 5, none for 1 and 4, else libKavex3.so.
std::string_view ExtensionLibraryName(tapi::DWORD dwSystem);

// Loads the library of XeltCfg.dwSystem (event 4001 with its load address) and resolves the
// entry points in order; true, and bExtendedServices set, when every required one is there.
// The first required one missing ends the resolution with false; the library stays loaded
// until PlimBox_UnLoad. A library already loaded is resolved again, not loaded twice.
bool PlimBox_Load();

// Clears bExtendedServices and unloads a loaded library; false when that fails (the handle
// stays). True without one.
bool PlimBox_UnLoad();

// The calls into the library, by the entry point's name. The selections hand it the
// callbacks; the device lookup only for node types 3 and 5.
bool fn_xlt_phoneOpenAndSelectExtVersion(tapi::DWORD dwSwitchID, tapi::DWORD dwExtVersion);
tapi::LONG fn_xlt_phoneDevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID, void* lpParams,
                                   tapi::DWORD dwSize);
bool fn_xlt_lineOpenAndSelectExtVersion(tapi::DWORD dwSwitchID, tapi::DWORD dwExtVersion);
tapi::LONG fn_xlt_lineDevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID, void* lpParams,
                                  tapi::DWORD dwSize);
tapi::LONG fn_xlt_lineDevSpecificFeature(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID,
                                         tapi::DWORD dwFeature, void* lpParams, tapi::DWORD dwSize);
// The results of these four are only traced.
bool fn_xlt_CSTAfromMorva(tapi::DWORD dwSwitchID, const codec::CSTAMsg& message);
bool fn_xlt_MonitorStart(tapi::DWORD dwSwitchID, std::string_view deviceNumber,
                         const unsigned char* crossRefIdentifier, std::size_t length);
bool fn_xlt_MonitorStop(tapi::DWORD dwSwitchID, std::string_view deviceNumber);
// The link-loss handling calls it; the result is not used.
int fn_xlt_MonitorClear(tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
