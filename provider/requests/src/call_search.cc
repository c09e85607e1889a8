/*
 * Finds the slot of a line's call whose ID matches a connection, preferring a call in a wanted
 * state over one that matches by ID alone.
 */
#include "korvane/provider_requests/call_search.h"

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider_requests/connection_ids.h"
#include "octets_text.h"

namespace korvane::provider {

DWORD C3_SearchExistingCall(DWORD iLine, const CSTA3V6::ConnectionID* connection, DWORD stateMask) {
  if (iLine >= kMaxStations || Core().LineTable[iLine] == nullptr) return MAX_CALLS;
  const LINE_STRUCTURE& line = *Core().LineTable[iLine];
  const asn1::AsnOcts* callId = ConnectionCallID(connection);
  if (callId == nullptr) return MAX_CALLS;
  DWORD remembered = MAX_CALLS;
  for (DWORD slot = 0; slot < MAX_CALLS; ++slot) {
    const DWORD state = line.dwCallState[slot];
    if (state == kFreeCallSlot || state == tapi::LINECALLSTATE_IDLE) continue;
    if (!SameOctets(callId, line.CallID[slot].Octets())) continue;
    if (stateMask == 0 || (stateMask & state) != 0) return slot;
    // Only the first match outside the mask is kept. With matches in slots 1 and 3 and neither
    // state in the mask, the result is 1; if only slot 3 is in the mask, it is 3.
    if (remembered == MAX_CALLS) remembered = slot;
  }
  return remembered;
}

}  // namespace korvane::provider
