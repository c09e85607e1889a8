// Functions of the provider that the link layer calls and other parts of the provider define:
// the receive path and the consistency check, the association units and the link and
// monitor re-establishment, and the extension library bridge. Whoever links
// korvane_provider_link links their definitions too; its tests link recording stubs.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The receive path: decodes and handles one received phase-III unit of the switch
// completely before it returns; called with the provider lock held. False when the unit
// did not decode.
bool GetCsta3Data(tapi::DWORD length, const unsigned char* data, tapi::DWORD dwSwitchID);

// The consistency check: pending invokes older than dwMaxInvokeTimeOut are failed.
void GarbageCollection();

// The association request of the switch with the login its node type calls for.
void SendAssociationRequest(tapi::DWORD dwSwitchID);
// The association abort of the switch.
void C3_Send_CSTA_ABRT_apdu(tapi::DWORD dwSwitchID);

// The switch's devices are told that the link is up again.
void Fire_STATE_CONNECTED(tapi::DWORD dwSwitchID);
// Heartbeats and device monitors of every switch that is up; provider lock held.
void Reestablish_All_Monitoring();
// The link set-up of every existing switch that is down.
void Reestablish_All_CSTA_Links();

// The extension library forgets the monitors of the switch; the result is not used.
int fn_xlt_MonitorClear(tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
