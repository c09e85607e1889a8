// The checks the transfer and conference requests share: the call a consultation starts
// from, and the calls of the line that keep a transfer or conference from completing.
//
// Thread rules: under the provider lock.
#pragma once

#include <initializer_list>
#include <string_view>

#include "korvane/provider/line_structure.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The states a consultation call may have when its transfer completes.
inline constexpr DWORD kTransferableConsultStates =
    tapi::LINECALLSTATE_RINGBACK | tapi::LINECALLSTATE_BUSY | tapi::LINECALLSTATE_SPECIALINFO |
    tapi::LINECALLSTATE_CONNECTED | tapi::LINECALLSTATE_PROCEEDING;

// The states of a further call that keep a transfer from becoming a conference, and those
// that keep a party from being added (the conference's own parties do not).
inline constexpr DWORD kCallsBlockingAddToConference =
    tapi::LINECALLSTATE_DIALTONE | tapi::LINECALLSTATE_DIALING | tapi::LINECALLSTATE_BUSY |
    tapi::LINECALLSTATE_SPECIALINFO | tapi::LINECALLSTATE_CONNECTED |
    tapi::LINECALLSTATE_PROCEEDING | tapi::LINECALLSTATE_ONHOLDPENDCONF |
    tapi::LINECALLSTATE_ONHOLDPENDTRANSFER | tapi::LINECALLSTATE_DISCONNECTED;
inline constexpr DWORD kCallsBlockingTransferConference =
    kCallsBlockingAddToConference | tapi::LINECALLSTATE_CONFERENCED;

// 0 when the call is connected, confirmed and the line's active call; else the refusal
// (LINEERR_INVALCALLSTATE trace 3, LINEERR_OPERATIONUNAVAIL trace 4, LINEERR_INVALCALLHANDLE
// trace 15).
tapi::LONG RefuseUnlessActiveConfirmed(std::string_view function, const CallSlotRef& call);

// A request's held call and its consultation call, on one line.
struct HeldAndConsultation {
  CallSlotRef held;
  CallSlotRef consult;
};
// 0 and *calls, or the refusal (LINEERR_INVALCALLHANDLE): no call for hdHeld (trace 11),
// none of the same line for hdConsult (trace 13).
tapi::LONG FindHeldAndConsultation(std::string_view function, tapi::HDRVCALL hdHeld,
                                   tapi::HDRVCALL hdConsult, HeldAndConsultation* calls);

// A slot of the line other than the excepted ones (MAX_CALLS excepts none) is in one of the
// states.
bool HasBlockingCall(const LINE_STRUCTURE& line, std::initializer_list<DWORD> except, DWORD states);

}  // namespace korvane::provider
