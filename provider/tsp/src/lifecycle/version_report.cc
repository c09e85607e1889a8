/*
 * Reports the versions of the provider's components. WriteVersionReport sends them to the debug
 * output and the event log, reading file versions from the files themselves and taking the others
 * from the ASN library or from constants. WriteVersionRegistryValues stores just the versions that
 * do not come from a file's version text, under the provider's registry key.
 */
#include "korvane/provider_tsp/version_report.h"

#include <array>
#include <string>
#include <string_view>

#include "korvane/codec/entry_points.h"
#include "korvane/configdb/file_version.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/registry.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_key.h"

namespace korvane::provider {
namespace {

constexpr std::string_view kVelkoraVersion = "4.0.043";
constexpr std::string_view kDatabaseVersion = "1.00.27";

struct Component {
  std::string_view name;
  tapi::DWORD eventId;
};

// The files, by the names the system gives them.
constexpr std::array<Component, 8> kFiles{{
    {"Xelt_3rd.tsp", 4011},
    {"Xlt3rdUI.dll", 4012},
    {"Asn1.dll", 4013},
    {"Kavex3.dll", 4015},
    {"KavexV.dll", 4016},
    {"Skivlo3.dll", 4020},
    {"QadrelService.exe", 4027},
    {"Drask30_UI.exe", 4028},
}};

std::string AsnVersion() {
  char version[codec::kVersionTextSize * 4]{};
  char date[codec::kVersionTextSize * 4]{};
  char time[codec::kVersionTextSize * 4]{};
  codec::GetAsnVersion(version, date, time);
  // The zeroed buffer is copied up to its first null, so a version left unwritten becomes an empty
  // string, which Report skips.
  return version;
}

void Report(std::string_view name, const std::string& version, tapi::DWORD eventId) {
  // A component whose version cannot be read as text leaves no trace in either output.
  if (version.empty()) return;
  DebugText("\nXelt_3rd.TSP: %20s Version: %s", std::string(name).c_str(), version.c_str());
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 9, eventId,
                version.c_str(), 0, nullptr);
}

}  // namespace

void WriteVersionReport() {
  for (const Component& file : kFiles) {
    Report(file.name, configdb::GetFileVersionText(file.name), file.eventId);
    // Placed after the entry with event 4016 so that 4018 is reported in ascending order, before
    // 4020.
    if (file.eventId == 4016) Report("Asnel3.LIB", AsnVersion(), 4018);
  }
  Report("Velkora", std::string(kVelkoraVersion), 4039);
  Report("TolvarClient.mdb", std::string(kDatabaseVersion), 4040);
  TspOutputDebugString("\n\n");
}

bool WriteVersionRegistryValues() {
  platform::RegKey key;
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key) !=
      platform::ERROR_SUCCESS) {
    return false;
  }
  bool written = key.SetString("Asnel3.LIB", AsnVersion()) == platform::ERROR_SUCCESS;
  // The write stands left of the &&, so it is tried even after an earlier one failed; one failure
  // still makes the final result false.
  written = key.SetString("Velkora", kVelkoraVersion) == platform::ERROR_SUCCESS && written;
  written =
      key.SetString("TolvarClient.mdb", kDatabaseVersion) == platform::ERROR_SUCCESS && written;
  return written;
}

}  // namespace korvane::provider
