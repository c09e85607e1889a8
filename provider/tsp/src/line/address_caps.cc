// TSPI_lineGetAddressCaps: the one address of a station or extended-services line.
#include <cstring>
#include <limits>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/call_treatments.h"
#include "korvane/provider_tsp/device_classes.h"
#include "korvane/provider_tsp/device_texts.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineGetAddressCaps";
constexpr DWORD kStartCapFlags = 0x420460;
// Equals kStartCapFlags with kQueueRoutePoint added: 0x420460 | 0x3000000 = 0x3420460.
constexpr DWORD kAcdGroupCapFlags = 0x3420460;
constexpr DWORD kQueueRoutePoint = 0x3000000;
constexpr DWORD kQueue = 0x1000000;
constexpr DWORD kNoInternalCalls = 0x8000000;

// Multi-node systems derive the flags from the switch lookups, so the answer does not depend on
// the line being open. Other systems read the open line's record, and a closed line gets the start
// flags alone. On a multi-node system a number found both as an ACD group and as a trunk gives
// 0x420460 | 0x3000000 | 0x8000000 = 0xB420460.
DWORD AddrCapFlagsOf(DWORD i) {
  DWORD flags = kStartCapFlags;
  // The length is bounded by the field size, so a station number that fills the field without a
  // terminator is not read past its end.
  const std::string_view number(Core().XeltCfg.szStationID[i],
                                ::strnlen(Core().XeltCfg.szStationID[i], kStationIdSize));
  if (IsMultiNodeSystem()) {
    // The station's own number is looked up before its group, so a number that is itself an ACD
    // group gets both queue bits even if it also belongs to a group. A plain member of a known
    // group gets 0x1420460.
    if (fn_xlt_GetMorvaIDForACDGrp(number) != -1) {
      flags |= kQueueRoutePoint;
    } else if (!Core().StationGroupNumber[i].empty() &&
               fn_xlt_GetMorvaIDForGroup(Core().StationGroupNumber[i].View()) != -1) {
      flags |= kQueue;
    }
    if (fn_xlt_GetMorvaIDForTrunk(number, false, 0) != -1) flags |= kNoInternalCalls;
    return flags;
  }
  // The other node types learn it from the device information while the line is open.
  if (const LINE_STRUCTURE* line = Core().LineTable[i].get()) {
    // An assignment loses nothing here, because the group value contains the start flags; the
    // trunk bit must be added after it.
    if (line->bIsACDGroup) flags = kAcdGroupCapFlags;
    if (line->bIsTrunk) flags |= kNoInternalCalls;
  }
  return flags;
}

// Fills only fields of fixed size; the size and offset pairs of the variable parts are left to the
// writer. Apart from the device ID and the capability flags, the values are the same for all
// stations.
void WriteStationFixedFields(DWORD dwDeviceID, DWORD i, tapi::LINEADDRESSCAPS* caps) {
  caps->dwLineDeviceID = dwDeviceID;
  caps->dwAddressSharing = tapi::LINEADDRESSSHARING_PRIVATE;
  caps->dwAddressStates = 0x169;
  caps->dwCallInfoStates = 0x510FC3E1;
  caps->dwCallerIDFlags = caps->dwCalledIDFlags = caps->dwConnectedIDFlags = 0x68;
  caps->dwRedirectionIDFlags = caps->dwRedirectingIDFlags = 0x68;
  caps->dwCallStates = 0xFFFB;
  caps->dwDialToneModes = tapi::LINEDIALTONEMODE_UNAVAIL;
  caps->dwBusyModes = tapi::LINEBUSYMODE_UNAVAIL;
  caps->dwSpecialInfo = 0x10;
  caps->dwDisconnectModes = 0x19;
  caps->dwMaxNumActiveCalls = caps->dwMaxNumOnHoldCalls = 150;
  caps->dwMaxNumOnHoldPendingCalls = 1;
  caps->dwMaxNumConference = caps->dwMaxNumTransConf = 5;
  caps->dwAddrCapFlags = AddrCapFlagsOf(i);
  caps->dwCallFeatures = 0xAF070AEE;
  caps->dwRemoveFromConfCaps = 3;
  caps->dwRemoveFromConfState = tapi::LINECALLSTATE_IDLE;
  caps->dwTransferModes = 3;
  caps->dwParkModes = 0;
  caps->dwForwardModes = 7;
  caps->dwMaxForwardEntries = 1;
  caps->dwMaxSpecificEntries = caps->dwMinFwdNumRings = caps->dwMaxFwdNumRings = 0;
  caps->dwMaxCallCompletions = caps->dwCallCompletionConds = caps->dwCallCompletionModes = 0;
  caps->dwAddressFeatures = 0x3E07;
  caps->dwMaxCallDataSize = 0x10000;
  caps->dwCallFeatures2 = 0xC2;
  caps->dwConnectedModes = 0x14;
  caps->dwOfferingModes = 3;
  caps->dwAvailableMediaModes = tapi::LINEMEDIAMODE_INTERACTIVEVOICE;
}

// The list and its names as one part, only when all of it fits.
void AppendCallTreatments(const LineDevice& device, VarStructWriter& writer,
                          tapi::LINEADDRESSCAPS* caps) {
  // The count is taken first because the space has to be reserved before the list itself is built.
  const std::uint64_t count = CallTreatmentCount(device);
  const std::uint64_t perEntry = kTreatmentEntrySize + kTreatmentNameSize;
  // Division tests for overflow before the product is formed. A count too large for 64 bits asks
  // for the maximum size instead of a small wrapped one, which could be reserved and then overrun.
  const std::uint64_t size = count > std::numeric_limits<std::uint64_t>::max() / perEntry
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : count * perEntry;
  caps->dwNumCallTreatments = 0;
  std::uint8_t* place =
      writer.Reserve(size, &caps->dwCallTreatmentListSize, &caps->dwCallTreatmentListOffset);
  // Without room the call goes on with zero treatments, since dwNumCallTreatments was cleared
  // above.
  if (place == nullptr) return;
  const std::vector<CallTreatment> treatments = CallTreatments(device);
  const DWORD listOffset = caps->dwCallTreatmentListOffset;
  // The reserved block holds the entries first and then the names in equal slots. With a count of
  // 3, the entry for k = 2 starts two entry sizes into the block and its name starts three entry
  // sizes plus two name sizes into it.
  const DWORD namesOffset = listOffset + static_cast<DWORD>(count * kTreatmentEntrySize);
  // Bounded by the reserved count as well as by the list, so a list longer than the count cannot
  // write past the block.
  for (std::size_t k = 0; k < treatments.size() && k < count; ++k) {
    tapi::LINECALLTREATMENTENTRY entry{};
    entry.dwCallTreatmentID = treatments[k].id;
    entry.dwCallTreatmentNameSize = static_cast<DWORD>(kTreatmentNameSize);
    // Name offsets are measured from the start of the capabilities structure, as TAPI expects,
    // whereas the copies below are relative to the reserved block.
    entry.dwCallTreatmentNameOffset = namesOffset + static_cast<DWORD>(k * kTreatmentNameSize);
    std::memcpy(place + k * kTreatmentEntrySize, &entry, sizeof entry);
    const std::string& name = treatments[k].name;
    // At most kTreatmentNameSize - 1 bytes are copied, so a longer name is cut and the last byte
    // of its slot is not written by the copy.
    std::memcpy(place + (namesOffset - listOffset) + k * kTreatmentNameSize, name.data(),
                std::min<std::size_t>(name.size(), kTreatmentNameSize - 1));
  }
  // The size covers the entries only; the names follow them.
  caps->dwCallTreatmentListSize = static_cast<DWORD>(count * kTreatmentEntrySize);
  caps->dwNumCallTreatments = static_cast<DWORD>(count);
}

LONG AppendDevSpecific(const LineDevice& device, VarStructWriter& writer,
                       tapi::LINEADDRESSCAPS* caps) {
  if (!HasDevSpecificPart(device)) return 0;
  _CAPS_DEVSPECIFIC record;
  // The record is filled before the writer looks at the space, so a failure here fails the call
  // even when the caller's buffer is too small for the record.
  if (!FillDevSpecific(device, &record))
    return TspiError(kFunction, 600, tapi::LINEERR_OPERATIONFAILED);
  writer.Append(&record, sizeof record, &caps->dwDevSpecificSize, &caps->dwDevSpecificOffset);
  return 0;
}

}  // namespace
}  // namespace korvane::provider

// Checks the device and pointer first, then the station's switch, then the address, so a bad
// device is reported as such whatever address was asked for. Extended lines leave early with a
// short set of fields; station lines go on to treatments, device classes and the full fixed set.
extern "C" LONG TSPI_lineGetAddressCaps(DWORD dwDeviceID, DWORD dwAddressID, DWORD, DWORD,
                                        tapi::LPLINEADDRESSCAPS lpAddressCaps) {
  TspiEntry entry(kFunction);
  LineDevice device;
  if (!FindLineDevice(dwDeviceID, &device) || lpAddressCaps == nullptr) {
    return TspiError(kFunction, 500, tapi::LINEERR_OPERATIONFAILED);
  }
  // The switch ID must lie below the node count, itself capped at kMaxNodes: with two nodes, 0 and
  // 1 pass and 2 is refused. Stations without a device-specific part skip the test.
  if (!device.extended && HasDevSpecificPart(device) &&
      Core().StationSwitchID[device.index] >=
          std::min<DWORD>(Core().XeltCfg.dwNumNodes, kMaxNodes)) {
    return TspiError(kFunction, 501, tapi::LINEERR_OPERATIONFAILED);
  }
  // A line has one address, so 0 is the one valid ID.
  if (dwAddressID != 0) return TspiError(kFunction, 502, tapi::LINEERR_INVALADDRESSID);
  tapi::LINEADDRESSCAPS* caps = lpAddressCaps;
  VarStructWriter writer(caps, sizeof(tapi::LINEADDRESSCAPS));
  writer.AppendWide(AddressOf(device), &caps->dwAddressSize, &caps->dwAddressOffset);
  if (device.extended) {
    // Zero stands in for the neutral flags, which are passed for station lines only.
    writer.AppendWide(DeviceClassList(0), &caps->dwDeviceClassesSize, &caps->dwDeviceClassesOffset);
    caps->dwLineDeviceID = dwDeviceID;
    caps->dwAddrCapFlags = 0x18000000;
    caps->dwAddressStates = 4;
    return AppendDevSpecific(device, writer, caps);
  }
  AppendCallTreatments(device, writer, caps);
  writer.AppendWide(DeviceClassList(NeutralFlagsOf(device)), &caps->dwDeviceClassesSize,
                    &caps->dwDeviceClassesOffset);
  WriteStationFixedFields(dwDeviceID, device.index, caps);
  return AppendDevSpecific(device, writer, caps);
}
