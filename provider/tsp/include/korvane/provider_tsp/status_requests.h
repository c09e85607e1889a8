// The requests a station line sends when TAPI changes the status messages it wants: the
// monitor filter change, which lets the PBX report only the device features asked for, and
// the queries of their current state. Each is recorded in the invoke table as the line's own
// request (no request id, feature 0). Nothing is sent in establish mode 2 while the switch's
// link is down; the line learns the state at the next monitor start.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// False in establish mode 2 while switch dwSwitchID's link is down.
bool StatusRequestsAllowed(tapi::DWORD dwSwitchID);

// changeMonitorFilter (operation 72) with station i's cross-reference id and filter record.
void SendMonitorFilterChange(tapi::DWORD i, tapi::DWORD dwSwitchID);

// A query of station i's device (getDoNotDisturb 308, getForwarding 309,
// getMessageWaitingIndicator 267, ...), sent by `send` and recorded under `operation`.
void SendStationQuery(tapi::DWORD (*send)(const char* device, tapi::DWORD dwSwitchID),
                      tapi::LONG operation, tapi::DWORD i, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
