// TSPI_lineSetStatusMessages: the line and address status messages TAPI wants. For a
// station line of a phase-3 node type a change of the message-waiting or forwarding
// messages reshapes the line's monitor filter (a set bit suppresses the PBX's event) and,
// when they are newly asked for, queries the current state.
#include <optional>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/line_requests.h"
#include "korvane/provider_tsp/status_requests.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineSetStatusMessages";
constexpr DWORD kMessageWaitingStates =
    tapi::LINEDEVSTATE_MSGWAITON | tapi::LINEDEVSTATE_MSGWAITOFF;
// Forwarding and do-not-disturb changes are raised as LINEADDRESSSTATE_FORWARD.
constexpr DWORD kForwardingStates = tapi::LINEADDRESSSTATE_FORWARD;
// Words of the monitor filter record (from 0) and their bits.
constexpr std::size_t kPhysicalFeatures = 3;
constexpr std::size_t kLogicalFeatures = 4;
constexpr DWORD kMessageWaitingBit = 0x4;
constexpr DWORD kDoNotDisturbAndForwardingBits = 0x1800;

void Suppress(DWORD& word, DWORD bits, bool wanted) { word = wanted ? word & ~bits : word | bits; }

void ApplyStatusMessages(DWORD i, DWORD dwSwitchID, DWORD dwLineStates, DWORD dwAddressStates) {
  LINE_STRUCTURE& line = *Core().LineTable[i];
  const bool wantsWaiting = (dwLineStates & kMessageWaitingStates) != 0;
  const bool wantedWaiting = (line.dwLineStates & kMessageWaitingStates) != 0;
  const bool wantsForwarding = (dwAddressStates & kForwardingStates) != 0;
  const bool wantedForwarding = (line.dwAddressStates & kForwardingStates) != 0;
  if (!line.bInService) return;
  if (wantsWaiting != wantedWaiting || wantsForwarding != wantedForwarding) {
    Suppress(line.MonitorFilter[kPhysicalFeatures], kMessageWaitingBit, wantsWaiting);
    Suppress(line.MonitorFilter[kLogicalFeatures], kDoNotDisturbAndForwardingBits, wantsForwarding);
    SendMonitorFilterChange(i, dwSwitchID);
  }
  if (wantsForwarding && !wantedForwarding) {
    SendStationQuery(&C3_Send_CSTA_getDoNotDisturb, 308, i, dwSwitchID);
    SendStationQuery(&C3_Send_CSTA_getForwarding, 309, i, dwSwitchID);
  }
  if (wantsWaiting && !wantedWaiting) {
    SendStationQuery(&C3_Send_CSTA_getMessageWaitingIndicator, 267, i, dwSwitchID);
  }
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineSetStatusMessages(tapi::HDRVLINE hdLine, DWORD dwLineStates,
                                           DWORD dwAddressStates) {
  TspiEntry entry(kFunction);
  const std::optional<LineDevice> device = OpenLineOf(hdLine);
  if (!device) return TspiError(kFunction, 1, tapi::LINEERR_INVALLINEHANDLE);
  if (device->extended) {
    EXT_LINE_STRUCTURE& line = *Core().ExtLineTable[device->index];
    line.dwLineStates = dwLineStates;
    line.dwAddressStates = dwAddressStates;
    return 0;
  }
  const DWORD i = device->index;
  if (!CheckStationSwitch(kFunction, i))
    return TspiError(kFunction, 2, tapi::LINEERR_OPERATIONFAILED);
  const DWORD dwSwitchID = SwitchOfStation(i);
  if (LONG refused = CheckQueueForLine(kFunction, dwSwitchID); refused != 0) return refused;
  if (Core().bPhase3Csta.load()) ApplyStatusMessages(i, dwSwitchID, dwLineStates, dwAddressStates);
  LINE_STRUCTURE& line = *Core().LineTable[i];
  line.dwLineStates = dwLineStates;
  line.dwAddressStates = dwAddressStates;
  return 0;
}
