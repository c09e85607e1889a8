// The handlers of the call control events that carry a call through its life at a monitored
// line: set-up (service initiated, originated, network reached), delivery, answer, clearing,
// hold and retrieve. Each finds the line by the report's monitor and the call slot by the
// event's connection, changes the slot's state through SetCallState and reports the changed
// call information; an event for a line or call the provider does not hold changes nothing.
//
// Thread rules: the receive path calls them on the dispatch thread under the provider lock;
// TAPI's callbacks run with it held.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

void C3_OnROSE_invoke_ServiceInitiated_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Originated_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_NetworkReached_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Delivered_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Established_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_ConnectionCleared_Event(const codec::CSTAMsg& message,
                                              tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Held_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Retrieved_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
