// TSPI_lineNegotiateTSPIVersion and TSPI_lineGetDevCaps.
#include "korvane/provider/core_state.h"
#include "korvane/provider/permanent_ids.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_tsp/device_classes.h"
#include "korvane/provider_tsp/device_texts.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kDevCaps = "TSPI_lineGetDevCaps";
// TAPI versions keep the major number in the high word and the minor in the low word, so this is
// 2.2 and the lowest accepted is 2.0. Plain integer comparison therefore orders them correctly.
constexpr DWORD kSupportedVersion = 0x00020002;
constexpr DWORD kLowestVersion = 0x00020000;

void WriteStationFixedFields(const LifecycleState& lifecycle, const LineDevice& device,
                             tapi::LINEDEVCAPS* caps) {
  // The provider's ID fills the high word and the station's number the low word, which keeps the
  // lines of different providers apart.
  caps->dwPermanentLineID =
      lifecycle.dwPermanentProviderID * 0x10000 + PermanentLineIdFactory(device.index);
  caps->dwBearerModes = tapi::LINEBEARERMODE_VOICE;
  caps->dwMediaModes = tapi::LINEMEDIAMODE_INTERACTIVEVOICE;
  caps->dwGenerateDigitModes = tapi::LINEDIGITMODE_DTMF;
  caps->dwMaxNumActiveCalls = 1;
  caps->dwAnswerMode = tapi::LINEANSWERMODE_HOLD;
  caps->dwRingModes = 1;
  caps->dwLineStates = 0x1408FF;
  caps->dwNumTerminals = 0;
  caps->dwLineFeatures = 0x1CC;
  caps->dwSettableDevStatus = tapi::LINEDEVSTATUSFLAGS_MSGWAIT;
}

// Sets the fields that both kinds of line share, then branches; the permanent ID, line states and
// line features are set in either branch with different values.
void WriteFixedFields(const LifecycleState& lifecycle, const LineDevice& device,
                      tapi::LINEDEVCAPS* caps) {
  caps->dwStringFormat = tapi::STRINGFORMAT_ASCII;
  caps->dwAddressModes = tapi::LINEADDRESSMODE_ADDRESSID;
  caps->dwNumAddresses = 1;
  caps->dwDevCapFlags = 0;
  if (device.extended) {
    // Extended lines count down from the top of the low word, away from the station IDs. With
    // provider ID 3, index 0 gives 0x3FFFF and index 1 gives 0x3FFFE.
    caps->dwPermanentLineID = lifecycle.dwPermanentProviderID * 0x10000 + 0xFFFF - device.index;
    caps->dwLineStates = 0x400CC;
    caps->dwLineFeatures = tapi::LINEFEATURE_DEVSPECIFIC | tapi::LINEFEATURE_DEVSPECIFICFEAT;
  } else {
    WriteStationFixedFields(lifecycle, device, caps);
  }
}

}  // namespace
}  // namespace korvane::provider

// Version negotiation of lines; the phones' negotiates alike.
extern "C" LONG TSPI_lineNegotiateTSPIVersion(DWORD, DWORD dwLowVersion, DWORD dwHighVersion,
                                              tapi::LPDWORD lpdwTSPIVersion) {
  TspiEntry entry("TSPI_lineNegotiateTSPIVersion");
  if (lpdwTSPIVersion == nullptr) return tapi::LINEERR_INVALPOINTER;
  *lpdwTSPIVersion = kSupportedVersion;
  // Refuses a range that does not overlap 2.0 to 2.2. A range of 1.4 to 3.0 is accepted and yields
  // 2.2, one of 1.4 to 2.1 yields 2.1, and one starting at 2.3 is refused with the output still
  // holding 2.2.
  if (dwLowVersion > kSupportedVersion || dwHighVersion < kLowestVersion) {
    return TspiError("TSPI_lineNegotiateTSPIVersion", 1, tapi::LINEERR_INCOMPATIBLEAPIVERSION);
  }
  *lpdwTSPIVersion = std::min(dwHighVersion, kSupportedVersion);
  return 0;
}

// The variable texts go through the writer in a set order: provider, switch, line name, device
// classes. The fixed fields follow, and the device-specific record comes last, so it is the first
// part to go without when space runs short.
extern "C" LONG TSPI_lineGetDevCaps(DWORD dwDeviceID, DWORD, DWORD,
                                    tapi::LPLINEDEVCAPS lpLineDevCaps) {
  TspiEntry entry(kDevCaps);
  LineDevice device;
  // The lookup also fills device, on which everything below depends, so it must succeed before any
  // field is written.
  if (!FindLineDevice(dwDeviceID, &device) || lpLineDevCaps == nullptr) {
    return TspiError(kDevCaps, 500, tapi::LINEERR_OPERATIONFAILED);
  }
  tapi::LINEDEVCAPS* caps = lpLineDevCaps;
  VarStructWriter writer(caps, sizeof(tapi::LINEDEVCAPS));
  writer.AppendWide(kProviderInfo, &caps->dwProviderInfoSize, &caps->dwProviderInfoOffset);
  writer.AppendWide(SwitchInfoText(Core().XeltCfg.dwSystem), &caps->dwSwitchInfoSize,
                    &caps->dwSwitchInfoOffset);
  writer.AppendWide(LineNameOf(device), &caps->dwLineNameSize, &caps->dwLineNameOffset);
  writer.AppendWide(DeviceClassList(NeutralFlagsOf(device)), &caps->dwDeviceClassesSize,
                    &caps->dwDeviceClassesOffset);
  // The lifecycle state supplies the provider's permanent ID, from which the line's permanent ID
  // is built.
  WriteFixedFields(Lifecycle(), device, caps);
  if (!HasDevSpecificPart(device)) return 0;
  // With too little room the record's size is still added to what is needed and the call succeeds,
  // so that the application can ask again with a larger buffer. FillDevSpecific is not run in that
  // case, so error 600 can occur only when the record would fit.
  if (!writer.Fits(sizeof(_CAPS_DEVSPECIFIC))) {
    writer.AddNeeded(sizeof(_CAPS_DEVSPECIFIC));
    return 0;
  }
  _CAPS_DEVSPECIFIC record;
  if (!FillDevSpecific(device, &record))
    return TspiError(kDevCaps, 600, tapi::LINEERR_OPERATIONFAILED);
  writer.Append(&record, sizeof record, &caps->dwDevSpecificSize, &caps->dwDevSpecificOffset);
  return 0;
}
