// Texts of one call slot and of one saved connection, for traces and event texts.
#pragma once

#include <string>
#include <string_view>

#include "korvane/provider/line_structure.h"

namespace korvane::provider {

// The text of call slot iCall of the open line iLine: one line per field (iLine, iCall,
// nVNodeID, dwSwitchID, CrossRefID, DeviceID, dwDeviceID, localCallID, globalCallLinkageID,
// ActiveCall, ConsultCall, ConfCall, dwCallState, dwCallStateMode, the party numbers, the
// trunks, htCall), numbers in hexadecimal and decimal. A line not below dwNumStations, a
// line that is not open or a slot not below MAX_CALLS gives only an error trace and leaves
// text empty. A station whose switch fails the switch check is reported (event 1006) and
// dumped with the switch found. Call under the provider lock.
void Dump_call_slot_entry(std::string& text, DWORD iLine, DWORD iCall);
// The same text to the trace; with the trace off only the checks run (and report), and no
// text is made.
void TraceCallSlot(DWORD iLine, DWORD iCall);

// Traces every field of a saved connection under the given context and remark.
void Dump_connection_clist_entry(const CONNECTION_CLIST_ENTRY& entry, std::string_view context,
                                 std::string_view remark);

}  // namespace korvane::provider
