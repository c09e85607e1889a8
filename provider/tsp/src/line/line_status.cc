// TSPI_lineGetLineDevStatus and TSPI_lineGetAddressStatus: what a line and its one address
// report of their calls, features, service state and forwarding, from the line's record.
#include <cstring>
#include <optional>
#include <string>

#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_tsp/call_counts.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/provider_tsp/var_struct_writer.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kLineDevStatus = "TSPI_lineGetLineDevStatus";
constexpr std::string_view kAddressStatus = "TSPI_lineGetAddressStatus";

// FORWARD, MAKECALL, SETDEVSTATUS, FORWARDFWD, FORWARDDND; only SETDEVSTATUS while a call is
// active.
constexpr DWORD kIdleLineFeatures = 0x1CC;
constexpr DWORD kBusyLineFeatures = 0x40;
constexpr DWORD kExtendedLineFeatures = 0x3;  // DEVSPECIFIC, DEVSPECIFICFEAT
constexpr DWORD kDevStatusConnected = 0x1;
constexpr DWORD kDevStatusMsgWait = 0x2;
constexpr DWORD kDevStatusInService = 0x4;
constexpr DWORD kRoamModeUnavail = 0x2;
constexpr DWORD kIdleAddressFeatures = 0x3E07;
constexpr DWORD kForwardEntrySize = sizeof(tapi::LINEFORWARD);

// The range test comes first and keeps the array access in bounds; a switch number outside the
// table counts as a link that is down.
bool SwitchLinkUp(DWORD dwSwitchID) {
  return dwSwitchID < kMaxNodes && LinkLayer().LinkEstablished[dwSwitchID].load() != 0;
}

// In mode 2 the two states are independent: a line in service whose link is down gives 0x4, and
// with the link up 0x5. In other modes bInService alone gives 0x5 or 0. A waiting message adds 0x2
// in each case, so 0x5 becomes 0x7.
DWORD DevStatusFlagsOf(const LINE_STRUCTURE& line, DWORD station) {
  DWORD flags = 0;
  if (Core().XeltCfg.dwEstablishCSTAMode == 2) {
    if (line.bInService) flags |= kDevStatusInService;
    if (SwitchLinkUp(SwitchOfStation(station))) flags |= kDevStatusConnected;
  } else if (line.bInService) {
    flags = kDevStatusConnected | kDevStatusInService;
  }
  if (line.bMessageWaiting) flags |= kDevStatusMsgWait;
  return flags;
}

// The 4-byte device-specific word behind what is used, when it fits.
template <typename Status>
void AppendDevSpecificWord(VarStructWriter& writer, DWORD word, Status* status) {
  writer.Append(&word, sizeof word, &status->dwDevSpecificSize, &status->dwDevSpecificOffset);
}

// Fills the status from the station's record. The node check precedes the use of the record, and a
// refusal leaves without writing the fields below it.
LONG StationLineDevStatus(DWORD station, tapi::LINEDEVSTATUS* status) {
  VarStructWriter writer(status, sizeof(tapi::LINEDEVSTATUS));
  // The switch number has to be below both the configured node count and the fixed table size. The
  // condition is negated as a whole, so failing either bound is enough to refuse. A single-node
  // system skips the test.
  if (IsMultiNodeSystem() && !(Core().StationSwitchID[station] < Core().XeltCfg.dwNumNodes &&
                               Core().StationSwitchID[station] < kMaxNodes)) {
    WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, "", Core().StationSwitchID[station]);
    return TspiError(kLineDevStatus, 2, tapi::LINEERR_OPERATIONFAILED);
  }
  const LINE_STRUCTURE& line = *Core().LineTable[station];
  const CallCounts counts = CountCalls(line);
  status->dwAvailableMediaModes = tapi::LINEMEDIAMODE_INTERACTIVEVOICE;
  status->dwRoamMode = kRoamModeUnavail;
  status->dwNumActiveCalls = counts.active;
  status->dwNumOnHoldCalls = counts.onHold;
  status->dwNumOnHoldPendCalls = counts.onHoldPending;
  // Only active calls narrow the features. A line with one held call and no active one still
  // reports the idle set 0x1CC.
  status->dwLineFeatures = counts.active != 0 ? kBusyLineFeatures : kIdleLineFeatures;
  status->dwDevStatusFlags = DevStatusFlagsOf(line, station);
  AppendDevSpecificWord(writer, line.dwLineDevSpecific, status);
  return 0;
}

// The index of an extended line doubles as its switch number. On a multi-node system it must be
// below dwNumNodes; on a single-node system s stays 0 whatever the index, so the first link is the
// one examined.
LONG ExtendedLineDevStatus(DWORD dwSwitchID, tapi::LINEDEVSTATUS* status) {
  VarStructWriter writer(status, sizeof(tapi::LINEDEVSTATUS));
  DWORD s = 0;
  if (IsMultiNodeSystem()) {
    if (dwSwitchID >= Core().XeltCfg.dwNumNodes) {
      const std::string text =
          "in TSPI_lineGetLineDevStatus for Extended Services Line = " + std::to_string(dwSwitchID);
      WriteEventLogDword(platform::EVENTLOG_ERROR_TYPE, 6, 1006, text.c_str(), dwSwitchID);
      return TspiError(kLineDevStatus, 3, tapi::LINEERR_OPERATIONFAILED);
    }
    s = dwSwitchID;
  }
  status->dwLineFeatures = 0;
  // A link that is down is no error: the features stay 0 and the function still succeeds.
  if (SwitchLinkUp(s)) {
    status->dwLineFeatures = kExtendedLineFeatures;
    status->dwDevStatusFlags = kDevStatusConnected | kDevStatusInService;
  }
  return 0;
}

// The one forwarding entry: the destination, or do-not-disturb as forwarding to nowhere.
// Its size is 0 when there is neither.
DWORD ForwardEntrySizeOf(const LINE_STRUCTURE& line) {
  // The destination is tested before do-not-disturb, so a line with both reports only the
  // destination. For the destination "1234" the text part takes (4 + 1) * 2 = 10 bytes behind the
  // fixed entry, terminator included.
  if (!line.szForwardDestination.empty()) {
    return kForwardEntrySize + static_cast<DWORD>(line.szForwardDestination.View().size() + 1) * 2;
  }
  return line.bDoNotDisturb ? kForwardEntrySize : 0;
}

void WriteForwardEntry(const LINE_STRUCTURE& line, VarStructWriter& writer,
                       tapi::LINEADDRESSSTATUS* status, DWORD size) {
  // The entry goes in only with room for the device-specific word behind it.
  if (size == 0) return;
  // The sum is formed in 64 bits so that adding the word's size cannot wrap.
  if (!writer.Fits(std::uint64_t{size} + sizeof(DWORD))) {
    // When space is short only the needed size grows, and the entry count is not set. The caller
    // can still append the smaller device-specific word afterwards.
    writer.AddNeeded(size);
    return;
  }
  // Reserve has to run before the destination offset is computed, because it fills
  // dwForwardOffset, which that offset is based on.
  std::uint8_t* place = writer.Reserve(size, &status->dwForwardSize, &status->dwForwardOffset);
  status->dwForwardNumEntries = 1;
  // The entry is built in a zeroed local and copied in at the end. The fields not set here
  // therefore stay 0, and the reserved place needs no particular alignment.
  tapi::LINEFORWARD entry{};
  entry.dwForwardMode =
      line.szForwardDestination.empty() ? tapi::LINEFORWARDMODE_UNCOND : line.dwForwardState;
  // Taking the fixed part off the size leaves the text bytes: 10 for "1234", and 0 for the
  // do-not-disturb entry, which then carries no destination.
  entry.dwDestAddressSize = size - kForwardEntrySize;
  if (entry.dwDestAddressSize != 0) {
    // The offset counts from the start of the whole status structure, not from the entry.
    entry.dwDestAddressOffset = status->dwForwardOffset + kForwardEntrySize;
    const std::u16string destination = WideOf(line.szForwardDestination.View());
    // The space was sized as one 16-bit unit per stored character plus the terminator, so WideOf
    // must not yield more units than that or the copy would leave the reserved area.
    std::memcpy(place + kForwardEntrySize, destination.data(), destination.size() * 2);
  }
  std::memcpy(place, &entry, sizeof entry);
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineGetLineDevStatus(tapi::HDRVLINE hdLine,
                                          tapi::LPLINEDEVSTATUS lpLineDevStatus) {
  TspiEntry entry(kLineDevStatus);
  const std::optional<LineDevice> device = OpenLineOf(hdLine);
  if (!device) return TspiError(kLineDevStatus, 1, tapi::LINEERR_INVALLINEHANDLE);
  // Both branches below build a writer on this pointer, so null has to be refused before the
  // split.
  if (lpLineDevStatus == nullptr) return TspiError(kLineDevStatus, 4, tapi::LINEERR_INVALPOINTER);
  return device->extended ? ExtendedLineDevStatus(device->index, lpLineDevStatus)
                          : StationLineDevStatus(device->index, lpLineDevStatus);
}

extern "C" LONG TSPI_lineGetAddressStatus(tapi::HDRVLINE hdLine, DWORD dwAddressID,
                                          tapi::LPLINEADDRESSSTATUS lpAddressStatus) {
  TspiEntry entry(kAddressStatus);
  const std::optional<LineDevice> device = OpenLineOf(hdLine);
  if (!device) return TspiError(kAddressStatus, 1, tapi::LINEERR_INVALLINEHANDLE);
  if (dwAddressID != 0) return TspiError(kAddressStatus, 2, tapi::LINEERR_INVALADDRESSID);
  if (lpAddressStatus == nullptr) return TspiError(kAddressStatus, 3, tapi::LINEERR_INVALPOINTER);
  tapi::LINEADDRESSSTATUS* status = lpAddressStatus;
  VarStructWriter writer(status, sizeof(tapi::LINEADDRESSSTATUS));
  // An extended line has no entry in LineTable at this index, so it must leave before the record
  // is read. It reports its address as not in use.
  if (device->extended) {
    status->dwNumInUse = 0;
    return 0;
  }
  const LINE_STRUCTURE& line = *Core().LineTable[device->index];
  // Forwarding is written before the device-specific word. WriteForwardEntry keeps room for that
  // word, and the order puts the word behind the entry.
  WriteForwardEntry(line, writer, status, ForwardEntrySizeOf(line));
  const CallCounts counts = CountCalls(line);
  status->dwNumInUse = 1;
  status->dwNumActiveCalls = counts.active;
  status->dwNumOnHoldCalls = counts.onHold;
  status->dwNumOnHoldPendCalls = counts.onHoldPending;
  // With an active call no address features are written here.
  if (counts.active == 0) status->dwAddressFeatures = kIdleAddressFeatures;
  AppendDevSpecificWord(writer, line.dwAddressDevSpecific, status);
  return 0;
}
