// The one way a call enters a call slot and its TAPI state changes: SetCallState announces a
// new call to TAPI (LINE_NEWCALL and the line's call-count events) and reports every change of
// state or mode (LINE_CALLSTATE), nothing for a repeated one. And the slot reset, which
// releases a slot or clears it for a new call.
//
// Thread rules: under the provider lock; TAPI's callbacks run with it held.
#pragma once

#include "korvane/provider/line_structure.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// htCall null asks for a new call: it takes the lowest free slot that holds no TAPI handle
// and is not the one ConfCall names. A new idle call creates nothing; with no such slot the
// call is lost with event 1041 (the line's 152 call states as data).
void SetCallState(LINE_STRUCTURE& line, DWORD dwCallState, DWORD dwCallStateMode,
                  tapi::HTAPICALL htCall);
// The state of slot iCall, the one a handler chose: a slot without a TAPI handle is announced
// as a new call first.
void SetCallStateOfSlot(LINE_STRUCTURE& line, DWORD iCall, DWORD dwCallState,
                        DWORD dwCallStateMode);

// Slot reset: free, origin LINECALLORIGIN_UNKNOWN, every party, identifier, partner and
// charge field empty, the flags 0, the new-call tick and the state entry time now. A
// reservation (keepReservation) keeps its htCall, dwOrigin and tick count. ActiveCall,
// ConsultCall, ConfCall and ConfMembers stay.
void ResetCallSlot(LINE_STRUCTURE& line, DWORD iCall, bool keepReservation = false);
// True when slot iCall is a reservation (free, with TAPI's handle) that request dwRequestID
// made; never for request id 0.
bool IsReservationOf(const LINE_STRUCTURE& line, DWORD iCall, DWORD dwRequestID);
// A request that failed, or never went out, frees the slots it reserved and no others: a
// reservation left behind would take the next call's first event.
void ReleaseReservationsOf(LINE_STRUCTURE& line, DWORD dwRequestID);

}  // namespace korvane::provider
