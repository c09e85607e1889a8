/*
 * Two checks on the call slots of a line. One admits a call only when it is connected, confirmed
 * and the line's active call; the other looks for a call in given states outside a list of
 * excepted slots.
 */
#include "transfer_conference_steps.h"

#include <algorithm>

#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"

namespace korvane::provider {

using namespace tapi;

LONG RefuseUnlessActiveConfirmed(std::string_view function, const CallSlotRef& call) {
  const LINE_STRUCTURE& line = *call.line;
  if (line.dwCallState[call.iCall] != LINECALLSTATE_CONNECTED)
    return RefuseCallState(function, 3, call);
  if (line.dwCallStateMode[call.iCall] != LINECONNECTEDMODE_CONFIRMED)
    return RefuseCallState(function, 4, call, LINEERR_OPERATIONUNAVAIL);
  if (line.ActiveCall != static_cast<LONG>(call.iCall))
    return TspiError(function, 15, LINEERR_INVALCALLHANDLE);
  return 0;
}

bool HasBlockingCall(const LINE_STRUCTURE& line, std::initializer_list<DWORD> except,
                     DWORD states) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    const DWORD state = line.dwCallState[i];
    // Call states are bit flags, so one mask can ask for several; a free slot is skipped whatever
    // bits its marker shares with the mask.
    if (state == kFreeCallSlot || (state & states) == 0) continue;
    if (std::find(except.begin(), except.end(), i) == except.end()) return true;
  }
  return false;
}

}  // namespace korvane::provider
