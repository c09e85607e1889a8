// What the call event handlers share beyond the common steps: the event inside a report, the
// line's own device, the slot dump, origin and reason changes, the partner data, and the
// slot a new offered call takes.
//
// Thread rules: under the provider lock.
#pragma once

#include <string_view>

#include "korvane/codec.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The call control event `which` of a report, with the report's line; null event when the
// report is another or no open line's monitor named it.
struct CallEvent {
  const CSTA3V6::CallControlEvents1* events = nullptr;
  DWORD iLine = kNoStation;
  LINE_STRUCTURE* line = nullptr;
};
CallEvent CallEventOf(const codec::CSTAMsg& message, DWORD dwSwitchID,
                      CSTA3V6::CallControlEvents1::ChoiceIdEnum which);

// The cause values the handlers tell apart.
enum class Cause : int {
  kAlternate = 2,
  kCallBack = 4,
  kCallPickup = 11,
  kCampOn = 12,
  kPark = 25,
  kRecall = 27,
  kRedirected = 28,
  kTransfer = 32,
  kConsultation = 37,
  kDistributed = 38,
  kEnteringDistribution = 42,
};
inline bool Is(const CSTA3V6::EventCause& cause, Cause value) {
  return cause.Value() == static_cast<int>(value);
}

// The line's station number.
std::string_view LineDevice(DWORD iLine);
// The connection's device as text, shortened when in SFR format (shorten) or as it stands.
PartyText ConnectionDevice(const LINE_STRUCTURE& line, const CSTA3V6::ConnectionID* connection,
                           bool shorten = true);
// The connection's device, shortened, is the line's own.
bool IsLineDevice(DWORD iLine, const CSTA3V6::ConnectionID* connection);

// The slot's text into the debug output.
void DumpCallSlot(DWORD iLine, DWORD iCall);

// Stores the origin or reason; the LINECALLINFOSTATE_ bit when it changed, else 0.
DWORD ChangeOrigin(LINE_STRUCTURE& line, DWORD iCall, DWORD origin);
DWORD ChangeReason(LINE_STRUCTURE& line, DWORD iCall, DWORD reason);

// LINE_CALLINFO with the bit when the number is not empty.
void RaiseIfNumber(LINE_STRUCTURE& line, DWORD iCall, const PartyText& number, DWORD infoState);

// The partner connection's call id and device and the partner device, each taken over when
// the event carries one that differs from the slot's.
void TakePartnerData(LINE_STRUCTURE& line, DWORD iCall,
                     const CSTA3V6::CSTACommonArguments* extensions);
// The partner trunk interface into szTrunk when it differs; LINECALLINFOSTATE_TRUNK when it
// was copied and is not empty.
DWORD TakePartnerTrunk(LINE_STRUCTURE& line, DWORD iCall,
                       const CSTA3V6::CSTACommonArguments* extensions);

// A text into a slot field through the bounded copy: a text that does not fit stays out.
void AssignParty(PartyText& field, std::string_view text);

// The slot a new offered call takes instead of iCall, a free slot that AllocateCallSlot gave
// it: iCall itself without a TAPI handle; for a TSPI request's reservation (free with a
// handle, which the new call must not take over) the lowest free slot without a handle that
// ConfCall does not name, which then takes the call id and appearance list; MAX_CALLS when there is
// none.
DWORD NewOfferedCallSlot(LINE_STRUCTURE& line, DWORD iCall);

// The slot is in use: neither free nor idle.
inline bool IsLiveSlot(const LINE_STRUCTURE& line, DWORD iCall) {
  return line.dwCallState[iCall] != kFreeCallSlot &&
         line.dwCallState[iCall] != tapi::LINECALLSTATE_IDLE;
}

}  // namespace korvane::provider

namespace korvane::provider {

// Station flag 0x8 of the line's station: a calling number the call carries stays.
bool KeepsStoredCaller(DWORD iLine);

// The event carries an associated calling or called device.
template <typename Event>
bool HasAssociatedDevice(const Event& event) {
  return event.associatedCallingDevice != nullptr || event.associatedCalledDevice != nullptr;
}

}  // namespace korvane::provider

namespace korvane::provider {

// The line has a conference and the connection's call is the conference's.
bool IsConferenceCallOf(const LINE_STRUCTURE& line, const CSTA3V6::ConnectionID* connection);
// The slot's call id is the connection's call id (an empty one never is).
bool HoldsCall(const OctetField<8>& callId, const CSTA3V6::ConnectionID* connection);
// The slot is one of the conference's parties.
bool IsConferenceMember(const LINE_STRUCTURE& line, DWORD iCall);
// The slot index of a ConfMembers, ActiveCall, ConsultCall or ConfCall entry; MAX_CALLS for
// none or one out of range.
DWORD SlotOf(LONG entry);

// The event's linkage into slot k and LINE_CALLINFO RELATEDCALLID when it changed and the
// slot holds one: on node types 3 and 5, or on every node type (always).
enum class LinkageReport : bool { kMultiNode, kAlways };
void UpdateLinkageOf(LINE_STRUCTURE& line, DWORD k, const CSTA3V6::CallLinkageData* data,
                     LinkageReport report = LinkageReport::kMultiNode);

}  // namespace korvane::provider
