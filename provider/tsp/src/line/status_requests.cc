/*
 * Sends monitor filter changes and station queries and enters each nonzero invoke id in the invoke
 * table with its operation and station index. Both senders ask StatusRequestsAllowed first and
 * drop the request without an error when it refuses, so a caller cannot tell from the call whether
 * anything was sent.
 */
#include "korvane/provider_tsp/status_requests.h"

#include <cstring>

#include "korvane/gen/operations.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/request_frame.h"

namespace korvane::provider {
namespace {

void Record(DWORD invokeId, LONG operation, DWORD i) {
  if (invokeId != 0) fill_invokeIDtable(invokeId, operation, 0, i, 0, kLineRequest);
}

}  // namespace

// Only mode 2 looks at the switch: its index must lie below kMaxNodes before it may index
// LinkEstablished. Other modes accept any index unchecked.
bool StatusRequestsAllowed(DWORD dwSwitchID) {
  if (Core().XeltCfg.dwEstablishCSTAMode != 2) return true;
  return dwSwitchID < kMaxNodes && LinkLayer().LinkEstablished[dwSwitchID].load() != 0;
}

void SendMonitorFilterChange(DWORD i, DWORD dwSwitchID) {
  const LINE_STRUCTURE* line = i < kMaxStations ? Core().LineTable[i].get() : nullptr;
  if (line == nullptr || !StatusRequestsAllowed(dwSwitchID)) return;
  const CstaIdentifier crossRefId(line->CrossRefID.data(), line->CrossRefID.size());
  Record(C3_Send_CSTA_change_MonitorFilter(&crossRefId, line->MonitorFilter, dwSwitchID),
         CSTA3V6::kChangeMonitorFilter, i);
}

void SendStationQuery(DWORD (*send)(const char* device, DWORD dwSwitchID), LONG operation, DWORD i,
                      DWORD dwSwitchID) {
  if (!StatusRequestsAllowed(dwSwitchID)) return;
  Record(send(StationNumberOf(i).c_str(), dwSwitchID), operation, i);
}

}  // namespace korvane::provider
