// The handlers of the call control events that change who takes part in a call at a
// monitored line: calls joined into a conference, transferred, diverted, and calls that
// failed or wait in a queue. Each finds the line by the report's monitor and the call slot by
// the event's connection, changes the slots through SetCallState and reports the changed call
// information; an event for a line the provider does not hold changes nothing.
//
// Thread rules: the receive path calls them on the dispatch thread under the provider lock;
// TAPI's callbacks run with it held.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

void C3_OnROSE_invoke_Conferenced_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Transferred_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Diverted_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Failed_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);
void C3_OnROSE_invoke_Queued_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
