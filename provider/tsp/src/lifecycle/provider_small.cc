// The small provider functions: the UI library's name, the configuration snapshot from the
// UI, and the install, remove, configuration and dialog stubs.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/snapshot_check.h"
#include "korvane/provider_tsp/changed_configuration.h"
#include "korvane/provider_tsp/changed_configuration_parts.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/thread_ids.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::DWORD_PTR;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

// Holds the provider calls that need little or no work; apart from two, they return 0 and change
// nothing. One of the two hands TAPI the name of the UI library. The other,
// TSPI_providerGenericDialogData, receives a whole configuration from the UI, checks its size and
// then its content, and works on a private copy. The object type then decides whether one station
// is renamed and the general settings applied, or the complete configuration evaluated.
constexpr std::string_view kDialogData = "TSPI_providerGenericDialogData";

// A renamed station is told to its open devices only.
void RenameStation(const PerStation<DWORD>& ids, const char* idName, DWORD objectId,
                   const XELT_CFG_t& received) {
  // These values stand for no existing device. kNoDevice also fills the unused slots of the ID
  // tables, so searching for it would find one and rename the wrong station.
  if (objectId == kNoDevice || objectId == kDeviceOfferedAfterUiChange ||
      objectId == kDeviceOfferedByNeutralFactory) {
    return;
  }
  const auto found = std::find(ids.begin(), ids.end(), objectId);
  if (found == ids.end()) return;
  // The position in the ID table is the station number, which also indexes the names, PhoneTable
  // and LineTable. With a base of 10, device ID 13 is station 3.
  const DWORD i = static_cast<DWORD>(found - ids.begin());
  const char* newName = received.szStationName[i];
  // An unchanged name ends here, so applications get no event for it.
  if (std::strncmp(newName, Core().XeltCfg.szStationName[i], kStationNameSize) == 0) return;
  DebugText(
      "\n\nXelt_3rd.TSP: TSPI_providerGenericDialogData, iLine = %08lxH (%ld), %s = "
      "%08lxH (%ld), old StationName = \"%s\", new StationName = \"%s\"\n\n",
      i, static_cast<int>(i), idName, objectId, static_cast<int>(objectId),
      Core().XeltCfg.szStationName[i], newName);
  // Stored before the events are sent, so an application that reads the capabilities in response
  // finds the new name.
  std::memcpy(Core().XeltCfg.szStationName[i], newName, kStationNameSize);
  // Guarantees termination: a name that fills the whole field loses its last character.
  Core().XeltCfg.szStationName[i][kStationNameSize - 1] = '\0';
  // Both the phone and the line of the station are told, whichever of the two the UI named, since
  // they share the name. An empty table entry means that the device is not open.
  if (PHONE_STRUCTURE* phone = Core().PhoneTable[i].get()) {
    phone->lpfnEventProc(phone->htPhone, tapi::PHONE_STATE, tapi::PHONESTATE_CAPSCHANGE, 0, 0);
  }
  if (LINE_STRUCTURE* line = Core().LineTable[i].get()) {
    line->lpfnEventProc(line->htLine, nullptr, tapi::LINE_LINEDEVSTATE,
                        tapi::LINEDEVSTATE_CAPSCHANGE, 0, 0);
  }
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_providerUIIdentify(tapi::LPWSTR lpszUIDLLName) {
  TspiEntry entry("TSPI_providerUIIdentify");
  if (lpszUIDLLName != nullptr) {
    // Copies the whole array, terminator included. No buffer length is passed in, so the caller
    // must provide enough room.
    std::copy(std::begin(kUiLibraryFileName), std::end(kUiLibraryFileName), lpszUIDLLName);
  }
  DebugText("\n\nXelt_3rd.TSP: TSPI_providerUIIdentify, szUIDLLName = \"%S\"\n\n",
            static_cast<tapi::LPCWSTR>(kUiLibraryFileName));
  return 0;
}

extern "C" LONG TSPI_providerGenericDialogData(DWORD_PTR dwObjectID, DWORD dwObjectType,
                                               tapi::LPVOID lpParams, DWORD dwSize) {
  TspiEntry entry(kDialogData);
  DebugText(
      "\n\nXelt_3rd.TSP: TSPI_providerGenericDialogData, GetCurrentThreadId() = %08lxH "
      "(%ld), dwObjectID = %08lxH, dwObjectType = %08lxH, lpParams = %08lxH, dwSize = "
      "%08lxH\n\n",
      CurrentThreadId(), static_cast<int>(CurrentThreadId()), static_cast<DWORD>(dwObjectID),
      dwObjectType, static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(lpParams)), dwSize);
  // The size must match exactly and is tested before the pointer is used, so a record of another
  // layout is refused unread.
  if (dwSize != kXeltCfgSize) {
    DebugText(
        "\n\nXelt_3rd.TSP: TSPI_providerGenericDialogData, expected dwSize = %lu, "
        "received dwSize = %lu\n\n",
        static_cast<DWORD>(kXeltCfgSize), dwSize);
    return TspiError(kDialogData, 1, tapi::LINEERR_INVALPARAM);
  }
  // A record from outside is read only when every count and text of it is in bounds.
  if (lpParams == nullptr || !IsSnapshotWellFormed(lpParams, dwSize)) {
    return TspiError(kDialogData, 2, tapi::LINEERR_INVALPARAM);
  }
  // Before TSPI_providerInit has finished there are no numbered devices to update. The record is
  // dropped and the call still succeeds.
  if (!Lifecycle().bProviderInitialized) return 0;
  // An aligned copy: the bytes TAPI hands over need no alignment.
  auto received = std::make_unique<XELT_CFG_t>();
  std::memcpy(received.get(), lpParams, sizeof(XELT_CFG_t));
  // Device IDs are DWORDs, so the wider object ID is cut to that size for the search.
  const DWORD objectId = static_cast<DWORD>(dwObjectID);
  switch (dwObjectType) {
    case tapi::TUISPIDLL_OBJECT_LINEID:
      RenameStation(Core().LineDeviceID, "dwDeviceIDLine", objectId, *received);
      break;
    case tapi::TUISPIDLL_OBJECT_PHONEID:
      RenameStation(Core().PhoneDeviceID, "dwDeviceIDPhone", objectId, *received);
      break;
    case tapi::TUISPIDLL_OBJECT_PROVIDERID:
      // The stations, then the settings.
      EvaluateChangedConfiguration(received.get(), kChangeFromUserInterface);
      // Returns here because the call above has already handled the settings; going on to the end
      // would evaluate them a second time.
      return 0;
    // Other object types name no station, but the general settings in the record are still applied
    // below.
    default:
      break;
  }
  // Reached after a line or phone rename too, even if the ID was not found or the name was
  // unchanged.
  EvaluateChangedConfiguration_NonStation_Part(received.get());
  return 0;
}

// Reports success without using its parameters; there is nothing to set up here.
extern "C" LONG TSPI_providerInstall(tapi::HWND, DWORD) {
  TspiEntry entry("TSPI_providerInstall");
  return 0;
}

extern "C" LONG TSPI_providerRemove(tapi::HWND, DWORD) {
  TspiEntry entry("TSPI_providerRemove");
  return 0;
}

// Shows no dialog and reports success.
extern "C" LONG TSPI_providerConfig(tapi::HWND, DWORD) {
  TspiEntry entry("TSPI_providerConfig");
  return 0;
}

// The handle is only traced. Nothing is freed, because this code keeps no data for a dialog
// instance.
extern "C" LONG TSPI_providerFreeDialogInstance(tapi::HDRVDIALOGINSTANCE hdDlgInst) {
  TspiEntry entry("TSPI_providerFreeDialogInstance");
  DebugText("\n\nXelt_3rd.TSP: TSPI_providerGenericDialogData, hdDlgInst = %08lxH\n\n",
            static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(hdDlgInst)));
  return 0;
}

extern "C" LONG TSPI_lineConfigDialog(DWORD, tapi::HWND, tapi::LPCWSTR) {
  TspiEntry entry("TSPI_lineConfigDialog");
  return 0;
}

// Like the other dialog stubs, it ignores its parameters, so the settings passed in are neither
// read nor changed.
extern "C" LONG TSPI_lineConfigDialogEdit(DWORD, tapi::HWND, tapi::LPCWSTR, tapi::LPVOID const,
                                          DWORD, tapi::LPVARSTRING) {
  TspiEntry entry("TSPI_lineConfigDialogEdit");
  return 0;
}
