// Every CSTA unit the provider sends leaves through SendOutCstaData: hex-traced and queued
// on the switch's link object (its invoke numbered by GetNextInvokeID of the invoke table),
// and the time-out clock of an invoke restarts when the link object reports it sent.
//
// Thread rules: SendOutCstaData on any thread; ResetInvokeIDtableTickCountOnSend takes the lock
// itself.
#pragma once

#include <cstdint>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::DWORD;

// Hex-traces the unit (in 300-octet pieces; never an association request, which holds the
// password) and queues it with ReqSend under ulReqId. True when the link object took it.
// Without a link object: event 1010. A refusal: event 1016; when the link was found closed
// (E_ASN1_NOT_CONNECTED) and the provider is not closing it itself, the link-loss handling
// of the switch runs at once, on this thread.
bool SendOutCstaData(const unsigned char* data, std::int32_t length, DWORD dwSwitchID,
                     DWORD ulReqId);

// The invoke's age counts from now: the link object has really sent it. Ids above 0x7FFF
// are ignored.
void ResetInvokeIDtableTickCountOnSend(DWORD invokeID);

}  // namespace korvane::provider
