// The contract with the device-specific extension library (libKavex3.so, or libKavexV.so for
// node types 3 and 5): the nine entry points it exports with C linkage, resolved by these
// names in this order, and the callbacks the provider hands it. A replacement library
// compiles against this header only (and the TAPI types and CSTAMsg it names).
//
// Every switch index is 0 .. 63, the index of a node record of the configuration; node types
// other than 3 and 5 use switch 0 only. Booleans are non-zero for true.
//
// The provider calls the entry points holding its lock, and every callback takes that lock:
// a library may call back from its own threads, but an entry point must not wait for a thread
// of its own that is inside a callback.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

extern "C" {

// The provider's callbacks.
// Completes TAPI request dwRequestID: a negative lResult is the error code, any other 0.
using fn_xlt_Async_Completion_t = tapi::BOOL (*)(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID,
                                                 tapi::LONG lResult);
// Raises a device-specific event with three parameters on the switch's extended-services line
// or phone, once its extension version is selected.
using fn_xlt_EventProc_t = tapi::BOOL (*)(tapi::DWORD dwSwitchID, tapi::DWORD dwParam1,
                                          tapi::DWORD dwParam2, tapi::DWORD dwParam3);
// Sends the library's own CSTA message on the switch's link (its invoke ids are its own).
using fn_xlt_CSTAtoMorva_C3_t = tapi::BOOL (*)(tapi::DWORD dwSwitchID,
                                               const codec::CSTAMsg* message);
// The switch of a station's device number (NUL-terminated); 0xFFFFFFFF for none.
using fn_xlt_GetMorvaIDForDevice_t = tapi::DWORD (*)(const char* deviceNumber);

// The library's entry points. The device lookup is null except for node types 3 and 5.
using fn_xlt_phoneOpenAndSelectExtVersion_t =
    tapi::BOOL (*)(tapi::DWORD dwSwitchID, tapi::DWORD dwExtVersion,
                   fn_xlt_Async_Completion_t completion, fn_xlt_EventProc_t phoneDevSpecific,
                   fn_xlt_CSTAtoMorva_C3_t send, fn_xlt_GetMorvaIDForDevice_t deviceLookup);
// Negative results are TAPI error codes, returned to TAPI unchanged.
using fn_xlt_phoneDevSpecific_t = tapi::LONG (*)(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID,
                                                 void* lpParams, tapi::DWORD dwSize);
using fn_xlt_lineOpenAndSelectExtVersion_t = tapi::BOOL (*)(
    tapi::DWORD dwSwitchID, tapi::DWORD dwExtVersion, fn_xlt_Async_Completion_t completion,
    fn_xlt_EventProc_t lineDevSpecific, fn_xlt_EventProc_t lineDevSpecificFeature,
    fn_xlt_CSTAtoMorva_C3_t send, fn_xlt_GetMorvaIDForDevice_t deviceLookup);
using fn_xlt_lineDevSpecific_t = tapi::LONG (*)(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID,
                                                void* lpParams, tapi::DWORD dwSize);
using fn_xlt_lineDevSpecificFeature_t = tapi::LONG (*)(tapi::DWORD dwSwitchID,
                                                       tapi::DWORD dwRequestID,
                                                       tapi::DWORD dwFeature, void* lpParams,
                                                       tapi::DWORD dwSize);
// Every received message that decodes, before the provider handles it.
using fn_xlt_CSTAfromMorva_t = tapi::BOOL (*)(tapi::DWORD dwSwitchID,
                                              const codec::CSTAMsg* message);
// A station's monitor started (with the result's crossRefIdentifier octets) or stopped.
using fn_xlt_MonitorStart_t = tapi::BOOL (*)(tapi::DWORD dwSwitchID, const char* deviceNumber,
                                             const unsigned char* crossRefIdentifier,
                                             tapi::DWORD crossRefIdentifierLength);
using fn_xlt_MonitorStop_t = tapi::BOOL (*)(tapi::DWORD dwSwitchID, const char* deviceNumber);
// The switch's link was lost: every monitor of it is gone.
using fn_xlt_MonitorClear_t = tapi::BOOL (*)(tapi::DWORD dwSwitchID);

}  // extern "C"

// The entry points in the order they are resolved. Those not required with CSTA phase II
// are required with phase III (bPhase3Csta); node types 1 and 4 load no library at all.
enum class ExtensionEntry {
  kPhoneOpenAndSelectExtVersion,
  kPhoneDevSpecific,
  kLineOpenAndSelectExtVersion,
  kLineDevSpecific,
  kLineDevSpecificFeature,
  kCSTAfromMorva,
  kMonitorStart,
  kMonitorStop,
  kMonitorClear,
};
inline constexpr int kExtensionEntryCount = 9;

struct ExtensionEntryName {
  const char* name;
  bool requiredInPhase2;
};
inline constexpr ExtensionEntryName kExtensionEntryNames[kExtensionEntryCount] = {
    {"fn_xlt_phoneOpenAndSelectExtVersion", false},
    {"fn_xlt_phoneDevSpecific", true},
    {"fn_xlt_lineOpenAndSelectExtVersion", false},
    {"fn_xlt_lineDevSpecific", true},
    {"fn_xlt_lineDevSpecificFeature", true},
    {"fn_xlt_CSTAfromMorva", false},
    {"fn_xlt_MonitorStart", false},
    {"fn_xlt_MonitorStop", true},
    {"fn_xlt_MonitorClear", true},
};

}  // namespace korvane::provider
