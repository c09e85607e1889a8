// Transferring a call: a consultation transfer set up with consultationCall (optionally a
// one-step transfer, whose makeCall the consultation's result sends) and completed with
// transferCall or turned into a three-party conference with conferenceCall, and the blind
// transfer with singleStepTransfer.
#include "consultation_params.h"
#include "korvane/gen/operations.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/dial_string.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"
#include "korvane/tapi/tspi.h"
#include "transfer_conference_steps.h"

namespace korvane::provider {

using namespace tapi;

namespace {
// The set-up's feature value goes into the request record: this one for a plain consultation
// transfer, the next for one that carries its destination along.
constexpr DWORD kTransferSetupFeature = 0x20;
constexpr DWORD kOneStepTransferFeature = 0x8000;
constexpr DWORD kPrivateDataCountryCode = 0x80000000;

// A request id of 0 means that no one-step transfer is pending on the slot, so the address and the
// id are cleared together.
void ForgetOneStepTransfer(LINE_STRUCTURE& line, DWORD iCall) {
  line.szOneStepTransferDestAddress[iCall].Clear();
  line.dwOneStepTransferRequestID[iCall] = 0;
}

// The one-step transfer's destination onto the initiating call, for the consultation's result
// to dial. 0, or the refusal of a missing or undiallable target.
LONG TakeOneStepTarget(std::string_view function, const CallSlotRef& call,
                       const LINECALLPARAMS& params, DRV_REQUESTID dwRequestID) {
  const std::optional<DialString> target = OneStepTarget(params);
  if (!target) return TspiError(function, 53, LINEERR_INVALCALLPARAMS);
  // The specific dial error is dropped: a target such as "12?" gives LINEERR_INVALCALLPARAMS with
  // trace 54, since the fault lies in the parameters.
  if (IsDialableAddress(*target) != 0) return TspiError(function, 54, LINEERR_INVALCALLPARAMS);
  LINE_STRUCTURE& line = *call.line;
  // Nothing is stored until both checks have passed. The text is kept as given, without filtering
  // to dial digits, and the request id beside it serves as the mark that a one-step transfer is
  // pending.
  line.szOneStepTransferDestAddress[call.iCall].Assign(target->View());
  line.dwOneStepTransferRequestID[call.iCall] = dwRequestID;
  line.bPartialDial = target->EndsPartial() ? 1 : 0;
  return 0;
}

}  // namespace
}  // namespace korvane::provider

using namespace korvane::provider;
using namespace korvane::tapi;

// Opens a consultation from the active call j in a newly reserved slot k. With the one-step flag,
// the destination is parked on slot j, not on k. Once the slot is reserved, every return goes
// through KeepReservationsIfSent, and a failed send also clears the parked destination.
LONG TSPI_lineSetupTransfer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, HTAPICALL htConsultCall,
                            LPHDRVCALL lphdConsultCall, LPLINECALLPARAMS const lpCallParams) {
  constexpr std::string_view kFunction = "TSPI_lineSetupTransfer";
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kFunction, 11, LINEERR_INVALCALLHANDLE);
  LINE_STRUCTURE& line = *call->line;
  const DWORD j = call->iCall;
  if (LONG refused = RefuseUnlessActiveConfirmed(kFunction, *call)) return refused;
  const DWORD k = FirstFreeCallSlot(line);
  if (k == MAX_CALLS) return RefuseNoFreeCallSlot(kFunction, call->iLine);
  if (lphdConsultCall == nullptr) return TspiError(kFunction, 2, LINEERR_INVALPOINTER);
  ReserveCallSlot(line, k, htConsultCall, LINECALLORIGIN_OUTBOUND, lphdConsultCall, dwRequestID);
  // The mask here is 0x8E, so flags of 0x81 leave 0x01 over and are refused with trace 63.
  if (LONG refused = CheckConsultationParams(kFunction, line, lpCallParams, kTransferSetupFlags))
    return KeepReservationsIfSent(line, dwRequestID, refused);
  // A destination of an earlier set-up that never went out is no part of this one.
  ForgetOneStepTransfer(line, j);
  if (lpCallParams != nullptr &&
      (lpCallParams->dwCallParamFlags & LINECALLPARAMFLAGS_ONESTEPTRANSFER) != 0) {
    if (LONG refused = TakeOneStepTarget(kFunction, *call, *lpCallParams, dwRequestID))
      return KeepReservationsIfSent(line, dwRequestID, refused);
  }
  // After the clearing above, the id is nonzero only if this request stored a target, so it
  // decides the feature recorded.
  const bool oneStep = line.dwOneStepTransferRequestID[j] != 0;
  DWORD dwSwitchID = 0;
  // The gate's refusal is held in result rather than returned, so that it reaches the clean-up
  // below like a failed send.
  LONG result = PassRequestGate(kFunction, call->iLine, &dwSwitchID);
  if (result == 0) {
    const SlotConnection connection(*call);
    result = SendRequest(kFunction,
                         {CSTA3V6::kConsultationCall, dwRequestID, call->iLine,
                          oneStep ? kOneStepTransferFeature : kTransferSetupFeature},
                         [&] {
                           return C3_Send_CSTA_Consultation_call(connection.device.c_str(),
                                                                 &connection.call, dwSwitchID);
                         });
  }
  // The parked destination is kept only if the request went out on a phase III node; otherwise it
  // is dropped, even where the consultation itself was sent.
  if (result != static_cast<LONG>(dwRequestID) || !PhaseThreeCsta()) ForgetOneStepTransfer(line, j);
  return KeepReservationsIfSent(line, dwRequestID, result);
}

// Completes a transfer in one of two ways, chosen by dwTransferMode: the held and consulted
// parties are connected to each other, or all three are joined in a conference, which needs a new
// slot and handle. Both ways share the checks on the two existing calls.
LONG TSPI_lineCompleteTransfer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, HDRVCALL hdConsultCall,
                               HTAPICALL htConfCall, LPHDRVCALL lphdConfCall,
                               DWORD dwTransferMode) {
  constexpr std::string_view kFunction = "TSPI_lineCompleteTransfer";
  TspiEntry entry(kFunction);
  HeldAndConsultation calls;
  if (LONG refused = FindHeldAndConsultation(kFunction, hdCall, hdConsultCall, &calls))
    return refused;
  const CallSlotRef& held = calls.held;
  const CallSlotRef& consult = calls.consult;
  LINE_STRUCTURE& line = *held.line;
  const DWORD j = held.iCall;
  const DWORD k = consult.iCall;
  if (line.dwCallState[j] != LINECALLSTATE_ONHOLDPENDTRANSFER)
    return RefuseCallState(kFunction, 3, held);
  // The free marker is excluded separately, because the mask test alone would let it through if
  // its bits overlap the accepted states.
  if ((line.dwCallState[k] & kTransferableConsultStates) == 0 ||
      line.dwCallState[k] == kFreeCallSlot)
    return RefuseCallState(kFunction, 4, consult);
  // The consultation must be active, while ConsultCall must name the held call it was started
  // from. With the held call in slot 0 and the consultation in slot 1, ActiveCall is 1 and
  // ConsultCall is 0.
  if (line.ActiveCall != static_cast<LONG>(k))
    return TspiError(kFunction, 21, LINEERR_INVALCALLHANDLE);
  if (line.ConsultCall != static_cast<LONG>(j))
    return TspiError(kFunction, 22, LINEERR_INVALCALLHANDLE);
  const bool conference = dwTransferMode == LINETRANSFERMODE_CONFERENCE;
  if (!conference && dwTransferMode != LINETRANSFERMODE_TRANSFER)
    return TspiError(kFunction, 6, LINEERR_INVALTRANSFERMODE);
  // Stays at MAX_CALLS for a plain transfer, which creates no call and needs no slot.
  DWORD d = MAX_CALLS;
  if (conference) {
    d = FirstFreeCallSlot(line);
    // The held call's own state is in the mask, so j has to be excepted. Unlike adding a party, a
    // CONFERENCED call elsewhere on the line also blocks. This check precedes the one for a free
    // slot, so a line that is both full and blocked reports trace 5.
    if (HasBlockingCall(line, {d, j, k}, kCallsBlockingTransferConference))
      return TspiError(kFunction, 5, LINEERR_RESOURCEUNAVAIL);
    if (d == MAX_CALLS) return RefuseNoFreeCallSlot(kFunction, held.iLine);
    if (lphdConfCall == nullptr) return TspiError(kFunction, 2, LINEERR_INVALPOINTER);
  }
  DWORD dwSwitchID = 0;
  // The gate is passed before the conference slot is reserved, so its refusal can return directly
  // with nothing to release.
  if (LONG refused = PassRequestGate(kFunction, held.iLine, &dwSwitchID)) return refused;
  const SlotConnection heldCall(held);
  const SlotConnection activeCall(consult);
  if (conference)
    ReserveCallSlot(line, d, htConfCall, LINECALLORIGIN_CONFERENCE, lphdConfCall, dwRequestID);
  const LONG result = SendRequest(
      kFunction,
      {conference ? CSTA3V6::kConferenceCall : CSTA3V6::kTransferCall, dwRequestID, held.iLine},
      [&] {
        return conference ? C3_Send_CSTA_Conference_call(heldCall.device.c_str(), &heldCall.call,
                                                         activeCall.device.c_str(),
                                                         &activeCall.call, dwSwitchID)
                          : C3_Send_CSTA_Transfer_call(heldCall.device.c_str(), &heldCall.call,
                                                       activeCall.device.c_str(), &activeCall.call,
                                                       dwSwitchID);
      });
  // Frees the conference slot if the request was not sent; a plain transfer has reserved nothing
  // under this request.
  return KeepReservationsIfSent(line, dwRequestID, result);
}

// Sends the active call to a destination in a single step, with no consultation and no slot
// reserved. The line is only read, and the result of the send is returned as it is.
LONG TSPI_lineBlindTransfer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress,
                            DWORD dwCountryCode) {
  constexpr std::string_view kFunction = "TSPI_lineBlindTransfer";
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kFunction, 11, LINEERR_INVALCALLHANDLE);
  const LINE_STRUCTURE& line = *call->line;
  // Same conditions as RefuseUnlessActiveConfirmed, but with the active call tested first: a held
  // call that is not active gets LINEERR_INVALCALLHANDLE here, not a call state error.
  if (line.ActiveCall != static_cast<LONG>(call->iCall))
    return TspiError(kFunction, 15, LINEERR_INVALCALLHANDLE);
  if (line.dwCallState[call->iCall] != LINECALLSTATE_CONNECTED)
    return RefuseCallState(kFunction, 3, *call);
  if (line.dwCallStateMode[call->iCall] != LINECONNECTEDMODE_CONFIRMED)
    return RefuseCallState(kFunction, 4, *call, LINEERR_OPERATIONUNAVAIL);
  const DialString address(lpszDestAddress);
  // Every address refusal becomes LINEERR_INVALADDRESS, including those for '?' or 'W'. Filtering
  // follows, so "555-1234" is sent as "5551234".
  if (IsDialableAddress(address) != 0) return TspiError(kFunction, 8, LINEERR_INVALADDRESS);
  const std::string destination = FilterDialDigits(address.View());
  RequestTarget target;
  // This gate fills in device, call and switch id together, taking the place of PassRequestGate
  // and SlotConnection in the other requests.
  if (LONG refused = PassPartnerGate(kFunction, *call, &target, 201)) return refused;
  // The country code serves only as a switch: exactly 0x80000000 gives 1, and any other value,
  // such as 49, gives 0 and has no further effect.
  const std::uint8_t flag = dwCountryCode == kPrivateDataCountryCode ? 1 : 0;
  return SendRequest(kFunction, {CSTA3V6::kSingleStepTrans, dwRequestID, call->iLine}, [&] {
    return C3_Send_CSTA_Single_step_transfer(target.device.c_str(), &target.call,
                                             destination.c_str(), target.dwSwitchID, flag);
  });
}
