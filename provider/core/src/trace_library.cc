/*
 * Loads an optional trace library, looks up its formatting function and calls it for CSTA
 * messages. The handle and function pointer are shared state guarded by one reader-writer lock.
 */
#include "korvane/provider/trace_library.h"

#include <dlfcn.h>

#include <mutex>
#include <shared_mutex>
#include <string>

#include "korvane/provider/debug_output.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/optional_library.h"

namespace korvane::provider {
namespace {

struct TraceLibrary {
  std::shared_mutex mutex;  // calls share it, loading and unloading take it alone
  void* handle = nullptr;
  SkivloFunction skivlo = nullptr;
};

TraceLibrary& Library() {
  static TraceLibrary library;
  return library;
}

void ReportLoad(void* handle) {
  const std::string address = LoadAddressText(handle);
  const std::string name(kSkivloLibraryName);
  TspOutputDebugString("\n\nXelt_3rd.TSP: Skivlo_Load, GetModuleHandle(\"" + name +
                       "\"): " + address + " \n\n");
  const std::string insertion = name + ": " + address;
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 12, 4001,
                insertion.c_str(), 0, nullptr);
}

}  // namespace

// Returns true without loading when phase3Csta is false. A repeated call keeps the handle, so the
// single dlclose in Skivlo_UnLoad balances the load, and only looks the export up again.
bool Skivlo_Load(bool phase3Csta) {
  if (!phase3Csta) return true;
  TraceLibrary& library = Library();
  std::unique_lock lock(library.mutex);
  if (library.handle == nullptr) {
    library.handle = LoadOptionalLibrary(kSkivloLibraryName);
    if (library.handle == nullptr) return false;
    ReportLoad(library.handle);
  }
  library.skivlo = reinterpret_cast<SkivloFunction>(::dlsym(library.handle, kSkivloExportName));
  return library.skivlo != nullptr;
}

bool Skivlo_UnLoad() {
  TraceLibrary& library = Library();
  std::unique_lock lock(library.mutex);
  if (library.handle == nullptr) return true;
  // On failure both pointers stay set, so the library remains usable and unloading can be tried
  // again.
  if (::dlclose(library.handle) != 0) return false;
  library.handle = nullptr;
  library.skivlo = nullptr;
  return true;
}

bool SkivloFormat(const codec::CSTAMsg& message, std::ostream& out) {
  TraceLibrary& library = Library();
  // Held during the call, so the library cannot be unloaded while its function runs.
  std::shared_lock lock(library.mutex);
  return library.skivlo != nullptr && library.skivlo(&message, &out) != 0;
}

}  // namespace korvane::provider
