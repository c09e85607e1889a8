// TSPI_providerEnumDevices: the start-up reports, the configuration copied in, the optional
// libraries loaded, the stations mapped to their switches, and the device counts.
#include <cstring>
#include <string>

#include "korvane/configdb/file_version.h"
#include "korvane/platform/com.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/file_version.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/trace_library.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/station_map.h"
#include "korvane/provider_tsp/thread_ids.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/version_report.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;
namespace platform = korvane::platform;

namespace korvane::provider {
namespace {

// Brings the provider from loaded to configured and tells TAPI how many lines and phones it has.
// Start-up reports go out first, then the configuration client is started in three steps, and a
// failure in one of them ends the call. The optional libraries follow, and their absence does not
// stop the start. Station mapping and the device counts come last because they read the
// configuration. The results stay in Core(), where TSPI_providerInit reads them, so this call has
// to come before that one.
constexpr std::string_view kFunction = "TSPI_providerEnumDevices";

std::string AddressText(const void* address) {
  // Two hex digits for each byte, the letter H and the terminator: an 8-byte pointer needs 16 + 2
  // = 18 characters.
  char text[2 * sizeof(void*) + 2];
  std::snprintf(text, sizeof text, "%0*llXH", static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

void WriteStartUpReports(const LifecycleState& lifecycle) {
  // Widened to 64 bits so that the event's binary data is 8 bytes long whatever the pointer size.
  const std::uint64_t module = reinterpret_cast<std::uintptr_t>(lifecycle.hModule);
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 5, 4000, "StartUp",
                sizeof module, &module);
  const std::string loaded = "Xelt_3rd.TSP: " + AddressText(lifecycle.hModule);
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 12, 4001,
                loaded.c_str(), 0, nullptr);
  const std::string process = FormatText("Xelt_3rd.TSP: ProcessID: %08lxH (%ld)",
                                         CurrentProcessId(), static_cast<int>(CurrentProcessId()));
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 13, 4004,
                process.c_str(), 0, nullptr);
  const std::string thread = FormatText("TSPI_providerEnumDevices: ThreadID: %08lxH (%ld)",
                                        CurrentThreadId(), static_cast<int>(CurrentThreadId()));
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 13, 4004,
                thread.c_str(), 0, nullptr);
  TspOutputDebugString("\n\nXelt_3rd.TSP: StartUp\n\n");
}

// The provider's own file reports the version stamped into it.
void RegisterOwnVersion(const LifecycleState& lifecycle) {
  // The handle is null when DllMain has not stored one or the load address could not be found;
  // there is then no path to read a version from.
  if (lifecycle.hModule == nullptr) return;
  const std::string version =
      platform::ReadFileVersionStamp(platform::ModulePathOf(lifecycle.hModule));
  if (!version.empty()) configdb::RegisterFileVersion("Xelt_3rd.tsp", version);
}

// Every slot is cleared before the configured stations are filled in, so slots past the station
// count keep no mapping from an earlier, larger configuration.
void MapStations() {
  Core().StationSwitchID.fill(kNoSwitch);
  for (auto& number : Core().StationGroupNumber) number.Clear();
  Core().StationSlot.fill(kNoStation);
  // Caps the count at the table size; a larger configured number would write past the end of
  // StationSlot.
  const DWORD numStations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < numStations; ++i) {
    MapStationToSwitch(i);
    // Each station starts in the slot of its own number.
    Core().StationSlot[i] = i;
  }
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_providerEnumDevices(DWORD, tapi::LPDWORD lpdwNumLines,
                                         tapi::LPDWORD lpdwNumPhones, tapi::HPROVIDER hProvider_,
                                         tapi::LINEEVENT lpfnLineCreateProc_,
                                         tapi::PHONEEVENT lpfnPhoneCreateProc_) {
  TspiEntry entry(kFunction);
  WriteStartUpReports(Lifecycle());
  RegisterOwnVersion(Lifecycle());
  WriteVersionReport();
  WriteVersionRegistryValues();

  // Nothing has been set up yet if this fails, so this return needs no RemoveInstance, unlike the
  // two below.
  if (!ConfigClient().ConfigNotificationClient.GetInstance()) {
    return TspiError(kFunction, 300, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  // From here on a failure must give the instance back before returning, or the client would
  // outlive the refused start.
  if (!ConfigClient().ConfigNotificationClient.InitConfigStructure()) {
    ConfigClient().ConfigNotificationClient.RemoveInstance();
    return TspiError(kFunction, 555, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  if (!ConfigClient().ConfigNotificationClient.AttachNotifyClient()) {
    ConfigClient().ConfigNotificationClient.RemoveInstance();
    return TspiError(kFunction, 333, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  // The flag decides more than this warning: while it is false, NumberDevices gives out no
  // extended device IDs and the version selection refuses extended handles.
  Core().bExtendedServices = PlimBox_Load();
  if (!Core().bExtendedServices) {
    WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, 3, 2001,
                  "Not o.k. (Extended Service will not be available)", 0, nullptr);
  }
  Core().bSkivloLoaded = Skivlo_Load(Core().bPhase3Csta);
  MapStations();

  // Each station and each extended device counts as one line and one phone, so both results are
  // the same number: 20 stations and 2 extended devices give 22 lines and 22 phones.
  // TSPI_providerInit checks the counts TAPI passes back.
  const DWORD devices =
      std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations) + NumExtDevices();
  if (lpdwNumLines != nullptr) *lpdwNumLines = devices;
  if (lpdwNumPhones != nullptr) *lpdwNumPhones = devices;
  // Reached only when the configuration client is running, so a refused call leaves the earlier
  // handle and callbacks in place.
  Core().hProvider = hProvider_;
  Core().lpfnLineCreateProc = lpfnLineCreateProc_;
  Core().lpfnPhoneCreateProc = lpfnPhoneCreateProc_;
  return 0;
}
