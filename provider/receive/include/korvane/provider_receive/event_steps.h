// The steps with which every event handler finds what an event report is about: the open
// line whose device monitor the report names, and the call slot of the event's connection.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/codec.h"
#include "korvane/provider/line_structure.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The event report argument of an invoke of operation 21; null for anything else.
const CSTA3V6::CSTAEventReportArgument* EventReportOf(const codec::CSTAMsg& message);

// The first open line below dwNumStations served by the switch (or by any, -1) whose
// monitor cross-reference id equals crossRefId; kNoStation when none. An empty id never
// matches: an unmonitored line holds none.
tapi::DWORD FindEventLine(const CSTA3V6::MonitorCrossRefID& crossRefId, tapi::DWORD dwSwitchID);

// The live slot (neither free nor idle) of line iLine that holds the connection's call;
// MAX_CALLS when none, also for no connection or one without a call id.
tapi::DWORD FindCallSlot(tapi::DWORD iLine, const CSTA3V6::ConnectionID* connection);

}  // namespace korvane::provider
