// What the handlers of conferences, transfers, diversions, failed and queued calls share:
// slots for calls new to TAPI, offering a waiting call, and the texts of the parties.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/codec.h"
#include "korvane/provider/line_structure.h"

namespace korvane::provider {

// A slot for a call of the connection that the line does not hold: a free one, never a TSPI
// request's reservation (its handle waits for its own call) nor the slot ConfCall names.
// MAX_CALLS when there is none (reported as AllocateCallSlot reports it).
DWORD SlotForNewCall(DWORD iLine, const CSTA3V6::ConnectionID* connection, const char* handler);

// The call in slot s offered to TAPI in mode offeringMode: a slot without a handle is
// announced with LINE_NEWCALL; the four call-count events are raised for a known call too.
// False when TAPI did not take the new call.
bool OfferCall(LINE_STRUCTURE& line, DWORD s, DWORD offeringMode);

// The device's number as text, shortened when in SFR format (shorten); empty when it is
// absent, of the notKnown choice or in no digit form.
PartyText SubjectText(const LINE_STRUCTURE& line, const CSTA3V6::SubjectDeviceID* device,
                      bool shorten = true);
PartyText EndpointText(const LINE_STRUCTURE& line, const CSTA3V6::ConnectionListSeqChoice* device);

// Two numbers name the same party: equal and not empty.
inline bool SameParty(const PartyText& a, const PartyText& b) { return !a.empty() && a == b; }

// The number is the line's own station number.
bool IsOwnNumber(DWORD iLine, const PartyText& number);

// The connection's call id into the slot's CallID when it differs; true when it was copied.
bool TakeCallId(LINE_STRUCTURE& line, DWORD iCall, const CSTA3V6::ConnectionID* connection);

// The TAPI handle of the conference call, as the mode of LINECALLSTATE_CONFERENCED.
DWORD ConferenceMode(const LINE_STRUCTURE& line);

}  // namespace korvane::provider
