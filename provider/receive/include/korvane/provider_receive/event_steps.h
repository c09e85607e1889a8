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

// A slot for a new call of the connection, in handlers that create calls when FindCallSlot
// found none, never the one ConfCall names: the lowest TSPI request's reservation (free with
// a handle), met here even when a lower slot was freed after it was made; without one the
// lowest free slot. A slot that held another call is reset first, keeping a
// reservation's handle, origin and tick count; then it takes the connection's call id. With
// no free slot: the LPDAI feature event on the line's Extended Services Line, event 1041 with
// the 152 call states, and MAX_CALLS. `handler` names the caller in the texts.
tapi::DWORD AllocateCallSlot(tapi::DWORD iLine, const CSTA3V6::ConnectionID* connection,
                             const char* handler);

// The feature code that tells the Extended Services Line's application to free call handles.
inline constexpr tapi::DWORD KORVANEBUTTONFUNCTION_LPDAI = 0xC00000F5;

}  // namespace korvane::provider
