// The conventions every event handler shares when it fills a call slot: party numbers taken
// only from usable identifiers and shortened when in SFR format, LINE_CALLINFO for the
// changed fields, and the call linkage taken over from the event.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/codec.h"
#include "korvane/provider/line_structure.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// An SFR-format number shortened in place: to its DN part when the line's bSFRFormat is set,
// else to its EXT part.
void ShortenSfrNumber(const LINE_STRUCTURE& line, PartyText& number);

// The identifier's number into field, shortened, when the identifier is present, known and
// in a digit form; otherwise field keeps its value. True when field was written.
bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::CallingDeviceID* device);
bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::CalledDeviceID* device);
bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::SubjectDeviceID* device);
bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::RedirectionDeviceID* device);

// LINE_CALLINFO for the slot with these LINECALLINFOSTATE_ bits; nothing for none.
void RaiseCallInfo(LINE_STRUCTURE& line, tapi::DWORD iCall, tapi::DWORD infoStates);

// The event's call linkage and thread ids into the slot (an equal id changes nothing; one that
// does not fit its field is not stored); returns LINECALLINFOSTATE_RELATEDCALLID when the
// linkage was taken over and the slot then holds one on node types 3 and 5, else 0.
tapi::DWORD UpdateCallLinkage(LINE_STRUCTURE& line, tapi::DWORD iCall,
                              const CSTA3V6::CallLinkageData* data);

}  // namespace korvane::provider
