// The line functions that answer from the provider's tables: device ids by class, the icon,
// the address count and id, and media detection.
#include <algorithm>
#include <cstring>
#include <optional>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/device_classes.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

// TSPI_lineGetID and its helper SelectDevice both report under this name. Their error numbers form
// one sequence, 1 to 4 in the helper and 5 to 7 in the entry point, so a number identifies one
// refusal.
constexpr std::string_view kGetId = "TSPI_lineGetID";
// The one icon of every device and class (resource 103 of the provider's module).
constexpr std::uintptr_t kProviderIcon = 103;

// Picks the id table by two choices, extended or station device and phone or line class, and reads
// it at the device's index. An empty result means the class does not apply to this device;
// TSPI_lineGetID turns it into LINEERR_NODEVICE.
std::optional<DWORD> DeviceIdOf(const LineDevice& device, DeviceClass deviceClass) {
  const DWORD bit = NeutralBitOf(deviceClass);
  // A bit of 0 marks a class without a neutral condition, which skips this test. The extended
  // check has to stand before the flag lookup: an extended index counts in another table and must
  // not be used on NeutralLineFlags.
  if (bit != 0 && (device.extended || !(Core().NeutralLineFlags[device.index] & bit)))
    return std::nullopt;
  if (device.extended) {
    return IsPhoneClass(deviceClass) ? Core().ExtPhoneDeviceID[device.index]
                                     : Core().ExtLineDeviceID[device.index];
  }
  return IsPhoneClass(deviceClass) ? Core().PhoneDeviceID[device.index]
                                   : Core().LineDeviceID[device.index];
}

// Resolves the three selectors to a table position. *device is written only when 0 is returned, so
// a caller must not read it after a refusal.
LONG SelectDevice(tapi::HDRVLINE hdLine, DWORD dwAddressID, tapi::HDRVCALL hdCall, DWORD dwSelect,
                  LineDevice* device) {
  std::optional<LineDevice> found;
  switch (dwSelect) {
    case tapi::LINECALLSELECT_LINE:
    case tapi::LINECALLSELECT_ADDRESS:
      found = OpenLineOf(hdLine);
      if (!found) return TspiError(kGetId, 1, tapi::LINEERR_INVALLINEHANDLE);
      // A line has the single address 0. LINECALLSELECT_ADDRESS with address 1 is refused here,
      // while LINECALLSELECT_LINE with the same value passes because dwAddressID is then ignored.
      if (dwSelect == tapi::LINECALLSELECT_ADDRESS && dwAddressID != 0) {
        return TspiError(kGetId, 2, tapi::LINEERR_INVALADDRESSID);
      }
      break;
    case tapi::LINECALLSELECT_CALL:
      // Only hdCall is used for this selector; hdLine is not looked at. Calls belong to station
      // lines, so the device is built with extended set to false and iLine as its station index.
      if (const std::optional<CallSlotRef> call = FindCall(hdCall)) {
        found = LineDevice{false, call->iLine};
      } else {
        return TspiError(kGetId, 3, tapi::LINEERR_INVALCALLHANDLE);
      }
      break;
    default:
      return TspiError(kGetId, 4, tapi::LINEERR_INVALCALLSELECT);
  }
  *device = *found;
  return 0;
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineGetID(tapi::HDRVLINE hdLine, DWORD dwAddressID, tapi::HDRVCALL hdCall,
                               DWORD dwSelect, tapi::LPVARSTRING lpDeviceID,
                               tapi::LPCWSTR lpszDeviceClass, tapi::HANDLE) {
  TspiEntry entry(kGetId);
  LineDevice device;
  if (LONG refused = SelectDevice(hdLine, dwAddressID, hdCall, dwSelect, &device); refused != 0) {
    return refused;
  }
  std::string classText;
  if (!ConvertDeviceClass(lpszDeviceClass, &classText)) {
    return TspiError(kGetId, 5, tapi::LINEERR_OPERATIONFAILED);
  }
  const std::optional<DeviceClass> deviceClass = DeviceClassOf(lpszDeviceClass);
  // An unrecognised class and a recognised class that does not apply to the device both leave id
  // empty and share the refusal below. The output pointer is tested after this, so a null
  // lpDeviceID is reported only when an id was found.
  const std::optional<DWORD> id = deviceClass ? DeviceIdOf(device, *deviceClass) : std::nullopt;
  if (!id) return TspiError(kGetId, 6, tapi::LINEERR_NODEVICE);
  if (lpDeviceID == nullptr) return TspiError(kGetId, 7, tapi::LINEERR_INVALPOINTER);
  VarStructWriter writer(lpDeviceID, sizeof(tapi::VARSTRING));
  // The format is set only when the four bytes of the id fit. A buffer that is too small still
  // gives 0, as TAPI expects the caller to compare the needed size with the total size and ask
  // again.
  if (writer.Fits(sizeof(DWORD))) lpDeviceID->dwStringFormat = tapi::STRINGFORMAT_BINARY;
  writer.Append(&*id, sizeof(DWORD), &lpDeviceID->dwStringSize, &lpDeviceID->dwStringOffset);
  return 0;
}

extern "C" LONG TSPI_lineGetIcon(DWORD, tapi::LPCWSTR, tapi::LPHICON lphIcon) {
  TspiEntry entry("TSPI_lineGetIcon");
  // The resource number itself is stored as the handle value; no icon is loaded here. Device id
  // and class are not read, and a null pointer still gives success.
  if (lphIcon != nullptr) *lphIcon = reinterpret_cast<tapi::HICON>(kProviderIcon);
  return 0;
}

extern "C" LONG TSPI_lineGetNumAddressIDs(tapi::HDRVLINE hdLine, tapi::LPDWORD lpdwNumAddressIDs) {
  TspiEntry entry("TSPI_lineGetNumAddressIDs");
  if (!OpenLineOf(hdLine)) {
    return TspiError("TSPI_lineGetNumAddressIDs", 1, tapi::LINEERR_INVALLINEHANDLE);
  }
  // The count of 1 must agree with the functions that accept or report address 0 only. A null
  // pointer skips the write without an error.
  if (lpdwNumAddressIDs != nullptr) *lpdwNumAddressIDs = 1;
  return 0;
}

extern "C" LONG TSPI_lineGetAddressID(tapi::HDRVLINE hdLine, tapi::LPDWORD lpdwAddressID,
                                      DWORD dwAddressMode, tapi::LPCWSTR, DWORD) {
  TspiEntry entry("TSPI_lineGetAddressID");
  if (!OpenLineOf(hdLine))
    return TspiError("TSPI_lineGetAddressID", 1, tapi::LINEERR_INVALLINEHANDLE);
  // Only the mode is checked. The address text is not compared with the line's number, so each
  // dialable address on an open line is answered with 0.
  if (dwAddressMode != tapi::LINEADDRESSMODE_DIALABLEADDR) {
    return TspiError("TSPI_lineGetAddressID", 2, tapi::LINEERR_INVALADDRESS);
  }
  if (lpdwAddressID != nullptr) *lpdwAddressID = 0;
  return 0;
}

extern "C" LONG TSPI_lineConditionalMediaDetection(tapi::HDRVLINE hdLine, DWORD dwMediaModes,
                                                   tapi::LPLINECALLPARAMS const) {
  TspiEntry entry("TSPI_lineConditionalMediaDetection");
  if (!OpenLineOf(hdLine)) {
    return TspiError("TSPI_lineConditionalMediaDetection", 1, tapi::LINEERR_INVALLINEHANDLE);
  }
  // This is an equality test, not a mask test: interactive voice combined with another mode is
  // refused, and so is 0.
  if (dwMediaModes != tapi::LINEMEDIAMODE_INTERACTIVEVOICE) {
    return TspiError("TSPI_lineConditionalMediaDetection", 2, tapi::LINEERR_INVALMEDIAMODE);
  }
  return 0;
}

extern "C" LONG TSPI_lineSetDefaultMediaDetection(tapi::HDRVLINE hdLine, DWORD dwMediaModes) {
  TspiEntry entry("TSPI_lineSetDefaultMediaDetection");
  const std::optional<LineDevice> device = OpenLineOf(hdLine);
  if (!device) {
    return TspiError("TSPI_lineSetDefaultMediaDetection", 1, tapi::LINEERR_INVALLINEHANDLE);
  }
  // Extended lines accept every mode value and store nothing. The return must come before the
  // LineTable access below, because their index counts in a different table.
  if (device->extended) return 0;
  // Unlike the conditional detection above, 0 is accepted here and stored like interactive voice.
  if (dwMediaModes != 0 && dwMediaModes != tapi::LINEMEDIAMODE_INTERACTIVEVOICE) {
    return TspiError("TSPI_lineSetDefaultMediaDetection", 2, tapi::LINEERR_INVALMEDIAMODE);
  }
  Core().LineTable[device->index]->dwMediaModes = dwMediaModes;
  return 0;
}
