// The fill of each link object's output queue (IQueueInfo, asked for per call) and that fill
// as a share of the invoke time-out, which callers compare with their thresholds
// (dwAsn1QueueMax...Percentage) before they send.
//
// The get functions give the value, or -2 without a link object (event 1010), -1 when the
// object has no IQueueInfo (event 1010), -3 when the call failed (event 1016). Any thread.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::DWORD;

inline constexpr int kQueueNotAvailable = -1;
inline constexpr int kQueueNoLinkObject = -2;
inline constexpr int kQueueCallFailed = -3;

int ASN1Connector_GetQueueCurrentStatus(DWORD dwSwitchID);
int ASN1Connector_GetQueueHighWaterMark(DWORD dwSwitchID);
void ASN1Connector_ResetQueueHighWaterMark(DWORD dwSwitchID);

// level × dwTransmissionInterval × 100 / (dwMaxInvokeTimeOut × 1000), computed in 64 bits
// (at most 0xFFFFFFFF): the share of the invoke time-out that the queued sends need before
// the last leaves. 0 when the level cannot be had. A time-out of 0 counts as 1 second.
DWORD GetQueueCurrentStatusPercentage(DWORD dwSwitchID);

}  // namespace korvane::provider
