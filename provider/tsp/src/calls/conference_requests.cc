// Conferences: set up from an existing call with consultationCall (the conference call's
// slot and its first party recorded on the line), grown with further consultations and
// conferenceCall, and a party removed with clearConnection.
#include "consultation_params.h"
#include "korvane/gen/operations.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/tapi/tspi.h"
#include "transfer_conference_steps.h"

namespace korvane::provider {

using namespace tapi;

namespace {
// Set-up and adding a party send the same CSTA consultation call; this feature value, stored in
// the request record, is what tells the two requests apart.
constexpr DWORD kConferenceSetupFeature = 0x40;
constexpr DWORD kAddToConferenceFeature = 0x80;
// The announced party count is only compared with this limit and not kept: 5 is accepted, 6 is
// refused with LINEERR_CONFERENCEFULL.
constexpr DWORD kMaxConferenceParties = 5;

// Returns the gate's refusal or SendRequest's result; callers take a result equal to dwRequestID
// as sent. The lambda captures connection and dwSwitchID by reference, so it may only run before
// SendRequest returns. Slot reservations are left to the caller, who must undo them on any other
// result.
LONG SendConsultation(std::string_view function, const CallSlotRef& call, DRV_REQUESTID dwRequestID,
                      DWORD feature) {
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(function, call.iLine, &dwSwitchID)) return refused;
  const SlotConnection connection(call);
  return SendRequest(function, {CSTA3V6::kConsultationCall, dwRequestID, call.iLine, feature}, [&] {
    return C3_Send_CSTA_Consultation_call(connection.device.c_str(), &connection.call, dwSwitchID);
  });
}

}  // namespace
}  // namespace korvane::provider

using namespace korvane::provider;
using namespace korvane::tapi;

// One request creates two calls: the conference call in slot c and the consultation call in slot
// d, while hdCall becomes the first party. The checks run before anything is reserved, so their
// refusals can return directly; after the reservations, the only way out is through
// KeepReservationsIfSent.
LONG TSPI_lineSetupConference(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, HDRVLINE hdLine,
                              HTAPICALL htConfCall, LPHDRVCALL lphdConfCall,
                              HTAPICALL htConsultCall, LPHDRVCALL lphdConsultCall,
                              DWORD dwNumParties, LPLINECALLPARAMS const lpCallParams) {
  constexpr std::string_view kFunction = "TSPI_lineSetupConference";
  TspiEntry entry(kFunction);
  // A conference is always set up from an existing call.
  if (hdCall == nullptr || hdLine != nullptr)
    return TspiError(kFunction, 0, LINEERR_INVALCALLHANDLE);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kFunction, 11, LINEERR_INVALCALLHANDLE);
  if (dwNumParties > kMaxConferenceParties) return TspiError(kFunction, 0, LINEERR_CONFERENCEFULL);
  if (LONG refused = RefuseUnlessActiveConfirmed(kFunction, *call)) return refused;
  LINE_STRUCTURE& line = *call->line;
  // ConfCall and ConsultCall hold slot indexes, with kNoCall for none. A line carries one
  // conference and one open consultation at a time, so either being set refuses the set-up.
  if (line.ConfCall != kNoCall) return TspiError(kFunction, 18, LINEERR_OPERATIONUNAVAIL);
  if (line.ConsultCall != kNoCall) return TspiError(kFunction, 19, LINEERR_OPERATIONUNAVAIL);
  // Both slots must be found before either is reserved. With slots 1 and 3 free, c is 1 and d is
  // 3; with only slot 1 free, d comes back as MAX_CALLS and the request is refused. The
  // conditional keeps the second search from starting past the end when c is already MAX_CALLS.
  const DWORD c = FirstFreeCallSlot(line);
  const DWORD d = c == MAX_CALLS ? MAX_CALLS : NextUnreservedSlot(line, c + 1);
  if (d == MAX_CALLS) return RefuseNoFreeCallSlot(kFunction, call->iLine);
  // kConsultationFlags lacks the 0x80 of kTransferSetupFlags, so a one-step transfer flag is
  // refused here.
  if (LONG refused = CheckConsultationParams(kFunction, line, lpCallParams, kConsultationFlags))
    return refused;
  if (lphdConfCall == nullptr || lphdConsultCall == nullptr)
    return TspiError(kFunction, 2, LINEERR_INVALPOINTER);
  ReserveCallSlot(line, d, htConsultCall, LINECALLORIGIN_OUTBOUND, lphdConsultCall, dwRequestID);
  ReserveCallSlot(line, c, htConfCall, LINECALLORIGIN_CONFERENCE, lphdConfCall, dwRequestID);
  line.ConfCall = static_cast<LONG>(c);
  // The conference slot starts with the call id of the initiating call, and that call's slot index
  // becomes member 0. If hdCall is in slot 0 and c is 1, ConfCall is 1 and ConfMembers[0] is 0.
  line.CallID[c] = line.CallID[call->iCall];
  line.ConfMembers[0] = static_cast<LONG>(call->iCall);
  const LONG result = SendConsultation(kFunction, *call, dwRequestID, kConferenceSetupFeature);
  // The conference marks survive only if the result is the request id and the node speaks phase
  // III; on another node they are taken back even when the request was sent. ConfCall, the first
  // member and the copied call id must be reset together, as they were set together.
  if (result != static_cast<LONG>(dwRequestID) || !PhaseThreeCsta()) {
    // A set-up that did not go out leaves no conference behind, or every later one would be
    // refused; the reserved slots are free again.
    line.ConfCall = kNoCall;
    line.ConfMembers[0] = kNoCall;
    line.CallID[c].Clear();
  }
  return KeepReservationsIfSent(line, dwRequestID, result);
}

// Opens a further consultation from an existing conference. The conference call itself must be
// connected, confirmed and active, and it must be the one recorded in ConfCall; a single party's
// handle fails that comparison. Only one slot is needed, because the conference call already has
// its own.
LONG TSPI_linePrepareAddToConference(DRV_REQUESTID dwRequestID, HDRVCALL hdConfCall,
                                     HTAPICALL htConsultCall, LPHDRVCALL lphdConsultCall,
                                     LPLINECALLPARAMS const lpCallParams) {
  constexpr std::string_view kFunction = "TSPI_linePrepareAddToConference";
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> conf = FindCall(hdConfCall);
  if (!conf) return TspiError(kFunction, 11, LINEERR_INVALCALLHANDLE);
  if (LONG refused = RefuseUnlessActiveConfirmed(kFunction, *conf)) return refused;
  LINE_STRUCTURE& line = *conf->line;
  if (line.ConfCall != static_cast<LONG>(conf->iCall))
    return TspiError(kFunction, 18, LINEERR_INVALCALLHANDLE);
  if (line.ConsultCall != kNoCall) return TspiError(kFunction, 19, LINEERR_OPERATIONUNAVAIL);
  const DWORD k = FirstFreeCallSlot(line);
  if (k == MAX_CALLS) return RefuseNoFreeCallSlot(kFunction, conf->iLine);
  if (lphdConsultCall == nullptr) return TspiError(kFunction, 2, LINEERR_INVALPOINTER);
  ReserveCallSlot(line, k, htConsultCall, LINECALLORIGIN_OUTBOUND, lphdConsultCall, dwRequestID);
  // The slot is already reserved at this point, so a refusal has to pass through
  // KeepReservationsIfSent. The refusal code differs from the request id, which marks the request
  // as not sent; returning it directly would leave the slot reserved.
  if (LONG refused = CheckConsultationParams(kFunction, line, lpCallParams, kConsultationFlags))
    return KeepReservationsIfSent(line, dwRequestID, refused);
  return KeepReservationsIfSent(
      line, dwRequestID, SendConsultation(kFunction, *conf, dwRequestID, kAddToConferenceFeature));
}

// Joins the consulted party to the held conference. No slot is reserved, since both calls already
// have one, and no line field is changed here.
LONG TSPI_lineAddToConference(DRV_REQUESTID dwRequestID, HDRVCALL hdConfCall,
                              HDRVCALL hdConsultCall) {
  constexpr std::string_view kFunction = "TSPI_lineAddToConference";
  TspiEntry entry(kFunction);
  HeldAndConsultation calls;
  if (LONG refused = FindHeldAndConsultation(kFunction, hdConfCall, hdConsultCall, &calls))
    return refused;
  const CallSlotRef& conf = calls.held;
  const CallSlotRef& consult = calls.consult;
  LINE_STRUCTURE& line = *conf.line;
  const DWORD j = conf.iCall;
  const DWORD k = consult.iCall;
  if (line.dwCallState[j] != LINECALLSTATE_ONHOLDPENDCONF)
    return RefuseCallState(kFunction, 3, conf);
  if (line.dwCallState[k] != LINECALLSTATE_CONNECTED) return RefuseCallState(kFunction, 4, consult);
  // ActiveCall names the consultation, but ConfCall and ConsultCall both name the conference:
  // ConsultCall holds the slot the consultation was started from, not the consultation's own. With
  // the conference in slot 1 and the consultation in slot 2, ActiveCall must be 2 and the other
  // two 1.
  if (line.ActiveCall != static_cast<LONG>(k))
    return TspiError(kFunction, 21, LINEERR_INVALCALLHANDLE);
  if (line.ConfCall != static_cast<LONG>(j))
    return TspiError(kFunction, 22, LINEERR_INVALCALLHANDLE);
  if (line.ConsultCall != static_cast<LONG>(j))
    return TspiError(kFunction, 23, LINEERR_INVALCALLHANDLE);
  // Slots j and k are excepted because their own states, ONHOLDPENDCONF and CONNECTED, are in the
  // blocking mask and would refuse every request.
  if (HasBlockingCall(line, {j, k}, kCallsBlockingAddToConference))
    return TspiError(kFunction, 5, LINEERR_RESOURCEUNAVAIL);
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(kFunction, conf.iLine, &dwSwitchID)) return refused;
  const SlotConnection heldCall(conf);
  const SlotConnection activeCall(consult);
  // The held conference is passed first and the active consultation second, matching the parameter
  // order of the transfer code's conference call.
  return SendRequest(kFunction, {CSTA3V6::kConferenceCall, dwRequestID, conf.iLine}, [&] {
    return C3_Send_CSTA_Conference_call(heldCall.device.c_str(), &heldCall.call,
                                        activeCall.device.c_str(), &activeCall.call, dwSwitchID);
  });
}

// Takes the handle of a party, not of the conference: the slot must be in state CONFERENCED. The
// line is only read.
LONG TSPI_lineRemoveFromConference(DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
  constexpr std::string_view kFunction = "TSPI_lineRemoveFromConference";
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kFunction, 11, LINEERR_INVALCALLHANDLE);
  const LINE_STRUCTURE& line = *call->line;
  const DWORD i = call->iCall;
  if (line.dwCallState[i] != LINECALLSTATE_CONFERENCED) return RefuseCallState(kFunction, 3, *call);
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(kFunction, call->iLine, &dwSwitchID)) return refused;
  // The party is named by its trunk, or by its number.
  const PartyText* party = nullptr;
  // The first non-empty text wins, so the order is a priority: with szTQXTrunk empty and szTrunk
  // filled, szTrunk is used and ConnPN is not looked at. If all three are empty there is nothing
  // to name the party by, and the request is refused with trace 41.
  for (const PartyText* text : {&line.szTQXTrunk[i], &line.szTrunk[i], &line.ConnPN[i]}) {
    if (!text->empty()) {
      party = text;
      break;
    }
  }
  if (party == nullptr) return TspiError(kFunction, 41, LINEERR_INVALCALLHANDLE);
  const SlotConnection connection(*call);
  return SendRequest(kFunction, {CSTA3V6::kClearConnection, dwRequestID, call->iLine}, [&] {
    // Only the call half of the slot's connection is used. The device is the party's text, so the
    // connection cleared is that party's; connection.device would name a different end of the
    // call.
    return C3_Send_CSTA_Clear_connection(party->c_str(), &connection.call, dwSwitchID);
  });
}
