/*
 * Opens the shared library chosen by node type, resolves its entry points by name and forwards the
 * provider's extended-service calls to it. PlimBox_Load fills the single ExtensionLibrary record
 * and sets Core().bExtendedServices only when resolution succeeds. The wrappers fetch their
 * function through Entry, which yields null while that flag is false, so a call before a load or
 * after an unload gives a fixed fallback value. Load, unload and the wrappers take the same
 * provider lock, so another thread cannot close the library during a call into it.
 */
#include "korvane/provider_extension/extension_library.h"

#include <dlfcn.h>

#include <array>
#include <mutex>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/optional_library.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_extension/extension_callbacks.h"
#include "korvane/provider_extension/extension_entry_points.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kLoadAddressCategory = 12;

// A non-null handle does not mean the services are usable: a library lacking a required entry
// point keeps its handle while bExtendedServices stays false.
struct ExtensionLibrary {
  void* handle = nullptr;
  // Slot i belongs to kExtensionEntryNames[i] and is read with the ExtensionEntry value as index,
  // so the enumeration and the name table must keep the same order.
  std::array<void*, kExtensionEntryCount> entries{};  // null: not resolved
};

// Under the provider lock only.
ExtensionLibrary& Library() {
  // Lives until the process ends and has no destructor that closes the handle; PlimBox_UnLoad is
  // what releases it.
  static ExtensionLibrary library;
  return library;
}

// The resolved entry point, or null while the library is not fully there.
template <typename Function>
Function Entry(ExtensionEntry entry) {
  // The table alone is not enough to go by: if slot 3 fails to resolve, slots 0 to 2 are already
  // filled but must not be called.
  if (!Core().bExtendedServices) return nullptr;
  // May still be null with the flag set, when an entry point that is not required was missing. The
  // cast is unchecked, so Function has to be the type that belongs to this entry.
  return reinterpret_cast<Function>(Library().entries[static_cast<int>(entry)]);
}

void ReportLoad(std::string_view name, void* handle) {
  const std::string address = LoadAddressText(handle);
  DebugText("\n\nXelt_3rd.TSP: PlimBox_Load, GetModuleHandle(\"%s\"): %s \n\n",
            std::string(name).c_str(), address.c_str());
  const std::string insertion = std::string(name) + ": " + address;
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE,
                kLoadAddressCategory, 4001, insertion.c_str(), 0, nullptr);
}

// Resolves the entry points in order; false at the first required one that is missing.
bool ResolveEntryPoints(ExtensionLibrary& library) {
  // Removes pointers of an earlier load, so that stopping halfway leaves the later slots null.
  library.entries.fill(nullptr);
  for (int i = 0; i < kExtensionEntryCount; ++i) {
    const ExtensionEntryName& entry = kExtensionEntryNames[i];
    library.entries[i] = ::dlsym(library.handle, entry.name);
    // With bPhase3Csta set every name is required; otherwise only those marked requiredInPhase2,
    // and another missing one just leaves its slot null.
    if (library.entries[i] == nullptr && (Core().bPhase3Csta || entry.requiredInPhase2)) {
      DebugText("\n\nXelt_3rd.TSP: PlimBox_Load, GetProcAddress(\"%s\") FAILED\n\n", entry.name);
      return false;
    }
  }
  return true;
}

// Calls the entry point under the provider lock; `skipped` while it is not there.
template <typename Function, typename Result, typename... Args>
Result CallEntry(ExtensionEntry entry, Result skipped, Args... args) {
  // Taken before the lookup and held through the call, so the pointer found stays valid while the
  // library runs.
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto function = Entry<Function>(entry);
  // Result is deduced from the fallback value: with false it is bool, and a library answer of 5
  // becomes true.
  return function != nullptr ? static_cast<Result>(function(args...)) : skipped;
}

// The calls whose result is only traced; false while skipped.
template <typename Function, typename... Args>
bool CallTraced(ExtensionEntry entry, tapi::DWORD dwSwitchID, Args... args) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto function = Entry<Function>(entry);
  // A skipped call writes no trace line, which tells it apart from a call that the library
  // answered with 0.
  if (function == nullptr) return false;
  const bool result = function(dwSwitchID, args...) != 0;
  DebugText("\nXelt_3rd.TSP: %s(dwSwitchID = %lu) = %d\n",
            kExtensionEntryNames[static_cast<int>(entry)].name, dwSwitchID,
            static_cast<std::int32_t>(result ? 1 : 0));
  return result;
}

// Evaluated at each open call, not at load, so it follows the current dwSystem. Node types other
// than 3 and 5 hand the library a null pointer.
fn_xlt_GetMorvaIDForDevice_t DeviceLookupOfSystem() {
  return Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5 ? &fn_xlt_GetMorvaIDForDevice
                                                                      : nullptr;
}

}  // namespace

// An empty name means that the node type has no extension library. Any value not listed takes the
// default, so 2 gives libKavex3.so.
std::string_view ExtensionLibraryName(tapi::DWORD dwSystem) {
  switch (dwSystem) {
    case 1:
    case 4:
      return {};
    case 3:
    case 5:
      return "libKavexV.so";
    default:
      return "libKavex3.so";
  }
}

// Can be repeated: an open handle is kept and only the entry points are resolved again, without a
// second load event. Moving to the other library name therefore takes a PlimBox_UnLoad first.
bool PlimBox_Load() {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  ExtensionLibrary& library = Library();
  // Cleared first, so that each early return leaves the services off.
  Core().bExtendedServices = false;
  const std::string_view name = ExtensionLibraryName(Core().XeltCfg.dwSystem);
  if (library.handle == nullptr && !name.empty()) {
    library.handle = LoadOptionalLibrary(name);
    // Reported before the entry points are resolved, so a library that fails there still has its
    // event.
    if (library.handle != nullptr) ReportLoad(name, library.handle);
  }
  // The phase-II node types have no extended services, whatever is still loaded.
  if (name.empty() || library.handle == nullptr) {
    DebugText("\n\nXelt_3rd.TSP: PlimBox_Load, no extension library for dwSystem = %lu\n\n",
              Core().XeltCfg.dwSystem);
    return false;
  }
  Core().bExtendedServices = ResolveEntryPoints(library);
  return Core().bExtendedServices;
}

bool PlimBox_UnLoad() {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  ExtensionLibrary& library = Library();
  // The flag and the table are cleared before dlclose, so no pointer into unmapped code is left
  // behind.
  Core().bExtendedServices = false;
  library.entries.fill(nullptr);
  if (library.handle == nullptr) return true;
  // The handle is kept on failure, so a later call can try again; the services are off by then in
  // any case.
  if (::dlclose(library.handle) != 0) return false;
  library.handle = nullptr;
  return true;
}

// Gives the library its callbacks for completions, phone events, sending CSTA messages and, on
// some node types, device lookup. False means either that the library refused or that it was not
// called.
bool fn_xlt_phoneOpenAndSelectExtVersion(tapi::DWORD dwSwitchID, tapi::DWORD dwExtVersion) {
  return CallEntry<fn_xlt_phoneOpenAndSelectExtVersion_t>(
      ExtensionEntry::kPhoneOpenAndSelectExtVersion, false, dwSwitchID, dwExtVersion,
      &fn_xlt_Async_Completion_Ext_Services_Phone, &fn_xlt_PhoneEventProc_DevSpecific,
      &fn_xlt_CSTAtoMorva_C3, DeviceLookupOfSystem());
}

tapi::LONG fn_xlt_phoneDevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID, void* lpParams,
                                   tapi::DWORD dwSize) {
  return CallEntry<fn_xlt_phoneDevSpecific_t>(ExtensionEntry::kPhoneDevSpecific,
                                              tapi::PHONEERR_OPERATIONFAILED, dwSwitchID,
                                              dwRequestID, lpParams, dwSize);
}

bool fn_xlt_lineOpenAndSelectExtVersion(tapi::DWORD dwSwitchID, tapi::DWORD dwExtVersion) {
  return CallEntry<fn_xlt_lineOpenAndSelectExtVersion_t>(
      ExtensionEntry::kLineOpenAndSelectExtVersion, false, dwSwitchID, dwExtVersion,
      &fn_xlt_Async_Completion_Ext_Services_Line, &fn_xlt_LineEventProc_DevSpecific,
      &fn_xlt_LineEventProc_DevSpecificFeature, &fn_xlt_CSTAtoMorva_C3, DeviceLookupOfSystem());
}

tapi::LONG fn_xlt_lineDevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID, void* lpParams,
                                  tapi::DWORD dwSize) {
  return CallEntry<fn_xlt_lineDevSpecific_t>(ExtensionEntry::kLineDevSpecific,
                                             tapi::LINEERR_OPERATIONFAILED, dwSwitchID, dwRequestID,
                                             lpParams, dwSize);
}

tapi::LONG fn_xlt_lineDevSpecificFeature(tapi::DWORD dwSwitchID, tapi::DWORD dwRequestID,
                                         tapi::DWORD dwFeature, void* lpParams,
                                         tapi::DWORD dwSize) {
  return CallEntry<fn_xlt_lineDevSpecificFeature_t>(ExtensionEntry::kLineDevSpecificFeature,
                                                    tapi::LINEERR_OPERATIONFAILED, dwSwitchID,
                                                    dwRequestID, dwFeature, lpParams, dwSize);
}

// The library gets the address of the caller's message, not a copy made here.
bool fn_xlt_CSTAfromMorva(tapi::DWORD dwSwitchID, const codec::CSTAMsg& message) {
  return CallTraced<fn_xlt_CSTAfromMorva_t>(ExtensionEntry::kCSTAfromMorva, dwSwitchID, &message);
}

bool fn_xlt_MonitorStart(tapi::DWORD dwSwitchID, std::string_view deviceNumber,
                         const unsigned char* crossRefIdentifier, std::size_t length) {
  // A string_view need not end in a terminator, which the library's C string needs. The copy is
  // gone on return, so its pointer holds only during the call.
  const std::string device(deviceNumber);
  return CallTraced<fn_xlt_MonitorStart_t>(ExtensionEntry::kMonitorStart, dwSwitchID,
                                           device.c_str(), crossRefIdentifier,
                                           static_cast<tapi::DWORD>(length));
}

bool fn_xlt_MonitorStop(tapi::DWORD dwSwitchID, std::string_view deviceNumber) {
  const std::string device(deviceNumber);
  return CallTraced<fn_xlt_MonitorStop_t>(ExtensionEntry::kMonitorStop, dwSwitchID, device.c_str());
}

int fn_xlt_MonitorClear(tapi::DWORD dwSwitchID) {
  return CallTraced<fn_xlt_MonitorClear_t>(ExtensionEntry::kMonitorClear, dwSwitchID) ? 1 : 0;
}

}  // namespace korvane::provider
