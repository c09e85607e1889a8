// TSPI_lineGetExtensionID, TSPI_phoneGetExtensionID, the negotiation and the selection of the
// extension version, for lines and phones. An extended-services device's selection opens
// the device in the extension library.
#include "korvane/provider_tsp/extension_versions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/extension_id.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

// Gives TAPI the extension ID and settles which extension version a line or phone uses. Lines and
// phones share the same helpers, and one constant record per kind supplies the error codes, names
// and library call that differ. Negotiation turns a device ID into that device's version and tests
// it against the range asked for. Selection starts from an open handle instead, finds the device's
// slot, checks its switch and the version, and stores the choice in the open device's structure.
// Both paths take their versions from the same two functions at the end of the namespace, so a
// version that was negotiated is also one that can be selected.
struct DeviceKind {
  std::string_view selectFunction;
  std::string_view libraryFailure;
  bool (*openInLibrary)(DWORD dwSwitchID, DWORD dwExtVersion);
  LONG incompatibleExt;
  LONG incompatibleApi;
  LONG failed;
  LONG invalidHandle;
};

// The values are matched to the fields by position. The last four are all LONG, so two of them
// swapped would still compile and return the wrong error to TAPI.
const DeviceKind kLine{"TSPI_lineSelectExtVersion",
                       "TSPI_lineSelectExtVersion / fn_xlt_lineOpenAndSelectExtVersion FAILED",
                       &fn_xlt_lineOpenAndSelectExtVersion,
                       tapi::LINEERR_INCOMPATIBLEEXTVERSION,
                       tapi::LINEERR_INCOMPATIBLEAPIVERSION,
                       tapi::LINEERR_OPERATIONFAILED,
                       tapi::LINEERR_INVALLINEHANDLE};
const DeviceKind kPhone{"TSPI_phoneSelectExtVersion",
                        "TSPI_phoneSelectExtVersion / fn_xlt_phoneOpenAndSelectExtVersion FAILED",
                        &fn_xlt_phoneOpenAndSelectExtVersion,
                        tapi::PHONEERR_INCOMPATIBLEEXTVERSION,
                        tapi::PHONEERR_INCOMPATIBLEAPIVERSION,
                        tapi::PHONEERR_OPERATIONFAILED,
                        tapi::PHONEERR_INVALPHONEHANDLE};

// A template because the line and phone ID structures are separate types that share the same four
// field names.
template <typename ExtensionId>
void FillExtensionId(ExtensionId* id) {
  // A null pointer is skipped quietly, and the entry points still return 0.
  if (id == nullptr) return;
  id->dwExtensionID0 = kExtensionId[0];
  id->dwExtensionID1 = kExtensionId[1];
  id->dwExtensionID2 = kExtensionId[2];
  id->dwExtensionID3 = kExtensionId[3];
}

// A device without extension (version 0) takes only 0 and answers at once; one with an
// extension writes its version first, whatever the range, then checks the range and the
// TSPI version.
LONG Negotiate(std::optional<DWORD> deviceVersion, DWORD dwTSPIVersion, DWORD dwLowVersion,
               DWORD dwHighVersion, tapi::LPDWORD lpdwExtVersion, const DeviceKind& kind) {
  // No value means that the device ID is unknown. That differs from a known device whose version
  // is 0, which is handled below.
  if (!deviceVersion) return kind.failed;
  const DWORD version = *deviceVersion;
  if (lpdwExtVersion != nullptr) *lpdwExtVersion = version;
  // Only the low bound counts here: a range of 0 to 0x10000 succeeds with version 0, while 1 to
  // 0x10000 is refused. The high bound and the TSPI version are not looked at.
  if (version == 0) return dwLowVersion != 0 ? kind.incompatibleExt : 0;
  // Both bounds are inclusive. With version 0x30000, the range 0x20000 to 0x30000 passes and
  // 0x30001 to 0x40000 is refused.
  if (dwLowVersion > version || dwHighVersion < version) return kind.incompatibleExt;
  if (dwTSPIVersion < 0x20000 || dwTSPIVersion > 0x20002) return kind.incompatibleApi;
  return 0;
}

// Gives no value when the ID belongs to no line. A station line may yield 0, which Negotiate
// treats as a device without extension.
std::optional<DWORD> LineVersionOf(DWORD dwDeviceID) {
  LineDevice device;
  if (!FindLineDevice(dwDeviceID, &device)) return std::nullopt;
  return device.extended ? ExtendedServicesExtVersion() : StationLineExtVersion();
}

std::optional<DWORD> PhoneVersionOf(DWORD dwDeviceID) {
  // These markers must be turned away before the search. Unused slots of PhoneDeviceID hold
  // kNoDevice, so looking it up would match one of them and report a station phone.
  if (dwDeviceID == kNoDevice || dwDeviceID == kDeviceOfferedByNeutralFactory ||
      dwDeviceID == kDeviceOfferedAfterUiChange) {
    return std::nullopt;
  }
  if (std::find(Core().PhoneDeviceID.begin(), Core().PhoneDeviceID.end(), dwDeviceID) !=
      Core().PhoneDeviceID.end()) {
    // Station phones have no extension, which is why TSPI_phoneSelectExtVersion accepts only 0 for
    // them.
    return 0;
  }
  if (std::find(Core().ExtPhoneDeviceID.begin(), Core().ExtPhoneDeviceID.end(), dwDeviceID) !=
      Core().ExtPhoneDeviceID.end()) {
    return ExtendedServicesExtVersion();
  }
  return std::nullopt;
}

// Node types 3 and 5: the extended-services device's switch must exist.
bool CheckExtendedSwitch(std::string_view function, DWORD dwSwitchID) {
  // Switch numbers start at 0: with dwNumNodes at 4, switches 0 to 3 pass and 4 is logged and
  // refused. Systems that are not multi-node skip the test.
  if (!IsMultiNodeSystem() || dwSwitchID < Core().XeltCfg.dwNumNodes) return true;
  const std::string text =
      "in " + std::string(function) + " for Extended Services Line = " + std::to_string(dwSwitchID);
  WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(), dwSwitchID);
  return false;
}

// Shared by both kinds once the handle has been matched to an extended device. The numbers 2, 3
// and 4 given to TspiError tell the failing steps apart; the callers use 1 for a bad handle.
LONG SelectExtended(DWORD dwSwitchID, DWORD dwExtVersion, DWORD* stored, const DeviceKind& kind) {
  if (!CheckExtendedSwitch(kind.selectFunction, dwSwitchID)) {
    return TspiError(kind.selectFunction, 2, kind.failed);
  }
  // Version 0 passes without comparison, and is stored and handed to the library like any other.
  if (dwExtVersion != 0 && dwExtVersion != ExtendedServicesExtVersion()) {
    return TspiError(kind.selectFunction, 3, kind.incompatibleExt);
  }
  *stored = dwExtVersion;
  if (!kind.openInLibrary(dwSwitchID, dwExtVersion)) {
    const std::string text(kind.libraryFailure);
    WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 3, 1012, text.c_str(), dwSwitchID);
    return TspiError(kind.selectFunction, 4, kind.failed);
  }
  return 0;
}

}  // namespace

// A result of 0 means that station lines have no extension on this system. Negotiation and
// selection both rely on that meaning.
DWORD StationLineExtVersion() {
  return Phase3CstaOfSystem(Core().XeltCfg.dwSystem) ? kStationLineExtVersion : 0;
}

// Depends on the configured node type, so the answer is valid only once the configuration is in
// Core().
DWORD ExtendedServicesExtVersion() {
  return Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5 ? 0x40000 : 0x30000;
}

}  // namespace korvane::provider

extern "C" LONG TSPI_lineGetExtensionID(DWORD, DWORD, tapi::LPLINEEXTENSIONID lpExtensionID) {
  TspiEntry entry("TSPI_lineGetExtensionID");
  FillExtensionId(lpExtensionID);
  return 0;
}

extern "C" LONG TSPI_phoneGetExtensionID(DWORD, DWORD, tapi::LPPHONEEXTENSIONID lpExtensionID) {
  TspiEntry entry("TSPI_phoneGetExtensionID");
  FillExtensionId(lpExtensionID);
  return 0;
}

extern "C" LONG TSPI_lineNegotiateExtVersion(DWORD dwDeviceID, DWORD dwTSPIVersion,
                                             DWORD dwLowVersion, DWORD dwHighVersion,
                                             tapi::LPDWORD lpdwExtVersion) {
  TspiEntry entry("TSPI_lineNegotiateExtVersion");
  return Negotiate(LineVersionOf(dwDeviceID), dwTSPIVersion, dwLowVersion, dwHighVersion,
                   lpdwExtVersion, kLine);
}

extern "C" LONG TSPI_phoneNegotiateExtVersion(DWORD dwDeviceID, DWORD dwTSPIVersion,
                                              DWORD dwLowVersion, DWORD dwHighVersion,
                                              tapi::LPDWORD lpdwExtVersion) {
  TspiEntry entry("TSPI_phoneNegotiateExtVersion");
  return Negotiate(PhoneVersionOf(dwDeviceID), dwTSPIVersion, dwLowVersion, dwHighVersion,
                   lpdwExtVersion, kPhone);
}

extern "C" LONG TSPI_lineSelectExtVersion(tapi::HDRVLINE hdLine, DWORD dwExtVersion) {
  TspiEntry entry(kLine.selectFunction);
  const std::optional<LineDevice> device = OpenLineOf(hdLine);
  // A handle to an extended line counts as invalid while the extended services are off, so the
  // library is not called for it.
  if (!device || (device->extended && !Core().bExtendedServices)) {
    return TspiError(kLine.selectFunction, 1, kLine.invalidHandle);
  }
  // The index has two meanings: for an extended line it is the switch number and a slot in
  // ExtLineTable, for a station line it is the station's slot in LineTable.
  if (device->extended) {
    return SelectExtended(device->index, dwExtVersion,
                          &Core().ExtLineTable[device->index]->dwExtVersion, kLine);
  }
  if (!CheckStationSwitch(kLine.selectFunction, device->index)) {
    return TspiError(kLine.selectFunction, 2, kLine.failed);
  }
  // The test for 0 is needed as well as the comparison. Without it, kStationLineExtVersion would
  // be accepted on a system whose station lines have no extension.
  if (dwExtVersion != 0 &&
      (StationLineExtVersion() == 0 || dwExtVersion != kStationLineExtVersion)) {
    return TspiError(kLine.selectFunction, 3, kLine.incompatibleExt);
  }
  Core().LineTable[device->index]->dwExtVersion = dwExtVersion;
  return 0;
}

extern "C" LONG TSPI_phoneSelectExtVersion(tapi::HDRVPHONE hdPhone, DWORD dwExtVersion) {
  TspiEntry entry(kPhone.selectFunction);
  if (hdPhone != nullptr) {
    for (DWORD i = 0; i < kMaxStations; ++i) {
      // The handle is only compared with handles made from the table's own entries and is not
      // followed, so a stale value ends in the invalid-handle error below.
      if (!Core().PhoneTable[i] || HdPhoneOf(Core().PhoneTable[i].get()) != hdPhone) continue;
      if (!CheckStationSwitch(kPhone.selectFunction, i)) {
        return TspiError(kPhone.selectFunction, 2, kPhone.failed);
      }
      return dwExtVersion == 0 ? 0 : TspiError(kPhone.selectFunction, 3, kPhone.incompatibleExt);
    }
    // With extended services off the loop body does not run, and an extended phone's handle falls
    // through to the same error as an unknown one.
    for (DWORD s = 0; Core().bExtendedServices && s < kMaxNodes; ++s) {
      EXT_PHONE_STRUCTURE* phone = Core().ExtPhoneTable[s].get();
      if (phone == nullptr || reinterpret_cast<tapi::HDRVPHONE>(phone) != hdPhone) continue;
      return SelectExtended(s, dwExtVersion, &phone->dwExtVersion, kPhone);
    }
  }
  return TspiError(kPhone.selectFunction, 1, kPhone.invalidHandle);
}
