/*
 * Shared checks for transfers and conferences, all reading the line's slot arrays without changing
 * them. One admits the call a consultation starts from, one resolves the two handles of a
 * completing request to slots of one line, and one looks for other calls in the way. The first two
 * return 0 or a TAPI error to pass on.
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
  // A connected call can still fail here if another slot is the active one.
  if (line.ActiveCall != static_cast<LONG>(call.iCall))
    return TspiError(function, 15, LINEERR_INVALCALLHANDLE);
  return 0;
}

LONG FindHeldAndConsultation(std::string_view function, HDRVCALL hdHeld, HDRVCALL hdConsult,
                             HeldAndConsultation* calls) {
  const std::optional<CallSlotRef> held = FindCall(hdHeld);
  if (!held) return TspiError(function, 11, LINEERR_INVALCALLHANDLE);
  const DWORD k = FindCallOnSameLine(*held, hdConsult);
  if (k == MAX_CALLS) return TspiError(function, 13, LINEERR_INVALCALLHANDLE);
  *calls = {*held, {held->iLine, k, held->line}};
  return 0;
}

bool HasBlockingCall(const LINE_STRUCTURE& line, std::initializer_list<DWORD> except,
                     DWORD states) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    const DWORD state = line.dwCallState[i];
    // The free marker is tested apart from the mask, so an empty slot does not block even if its
    // value shares bits with the mask.
    if (state == kFreeCallSlot || (state & states) == 0) continue;
    if (std::find(except.begin(), except.end(), i) == except.end()) return true;
  }
  return false;
}

}  // namespace korvane::provider
