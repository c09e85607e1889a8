// The requests on one call of a station line that need nothing but its state: answer, hold,
// retrieve, and the swap between a consultation and the call held for it.
#include "korvane/gen/operations.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

using OneCallBuilder = DWORD (*)(const char* device, const CallIdentifier* call, DWORD dwSwitchID);

// What sets one request apart from another. RequestOnCall does the rest, so a further request of
// this shape needs only these four values.
struct OneCallRequest {
  std::string_view function;
  DWORD states;  // the LINECALLSTATE_ values the call may be in
  LONG operation;
  OneCallBuilder builder;
};

// Call lookup (trace 11), state (trace 2), gate, the request on the station's connection.
LONG RequestOnCall(const OneCallRequest& request, DWORD dwRequestID, tapi::HDRVCALL hdCall) {
  TspiEntry entry(request.function);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(request.function, 11, tapi::LINEERR_INVALCALLHANDLE);
  // The allowed states are a mask, which lets one request accept several, as TSPI_lineUnhold does
  // with two.
  if (!IsCallInStates(call->line->dwCallState[call->iCall], request.states)) {
    return RefuseCallState(request.function, 2, *call);
  }
  DWORD dwSwitchID = 0;
  // The gate also fills in dwSwitchID, so it has to pass before the builder is called with that
  // value.
  if (LONG refused = PassRequestGate(request.function, call->iLine, &dwSwitchID); refused != 0) {
    return refused;
  }
  // The builder gets pointers into this object and the lambda captures it by reference, so it must
  // stay alive until SendRequest returns.
  const SlotConnection connection(*call);
  return SendRequest(request.function, {request.operation, dwRequestID, call->iLine}, [&] {
    return request.builder(connection.device.c_str(), &connection.call, dwSwitchID);
  });
}

constexpr std::string_view kSwapHold = "TSPI_lineSwapHold";

}  // namespace
}  // namespace korvane::provider

// Only an offered call can be answered. The user data passed along by TAPI is ignored.
extern "C" LONG TSPI_lineAnswer(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall,
                                tapi::LPCSTR, DWORD) {
  return RequestOnCall(
      {"TSPI_lineAnswer", tapi::LINECALLSTATE_OFFERING, 2, &C3_Send_CSTA_Answer_call}, dwRequestID,
      hdCall);
}

// Only a connected call can be held; any other state is refused before the gate is tried.
extern "C" LONG TSPI_lineHold(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall) {
  return RequestOnCall({"TSPI_lineHold", tapi::LINECALLSTATE_CONNECTED, 9, &C3_Send_CSTA_Hold_call},
                       dwRequestID, hdCall);
}

// A call held for a conference is taken back by the conference requests, not here.
extern "C" LONG TSPI_lineUnhold(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall) {
  return RequestOnCall(
      {"TSPI_lineUnhold", tapi::LINECALLSTATE_ONHOLD | tapi::LINECALLSTATE_ONHOLDPENDTRANSFER, 14,
       &C3_Send_CSTA_Retrieve_call},
      dwRequestID, hdCall);
}

// Both handles must name calls of one line. The checks run from handles to states to the line's
// own bookkeeping, each with its own trace number, so the trace tells which one refused.
extern "C" LONG TSPI_lineSwapHold(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdActiveCall,
                                  tapi::HDRVCALL hdHeldCall) {
  TspiEntry entry(kSwapHold);
  const std::optional<CallSlotRef> active = FindCall(hdActiveCall);
  if (!active) return TspiError(kSwapHold, 11, tapi::LINEERR_INVALCALLHANDLE);
  const DWORD iHeld = FindCallOnSameLine(*active, hdHeldCall);
  // MAX_CALLS is the "not found" index and must be turned away before it is used on the slot
  // arrays below.
  if (iHeld == MAX_CALLS) return TspiError(kSwapHold, 13, tapi::LINEERR_INVALCALLHANDLE);
  const CallSlotRef held{active->iLine, iHeld, active->line};
  const LINE_STRUCTURE& line = *active->line;
  if (!IsCallInStates(line.dwCallState[iHeld], tapi::LINECALLSTATE_ONHOLDPENDTRANSFER |
                                                   tapi::LINECALLSTATE_ONHOLDPENDCONF)) {
    return RefuseCallState(kSwapHold, 22, held);
  }
  if (line.dwCallState[active->iCall] != tapi::LINECALLSTATE_CONNECTED) {
    return RefuseCallState(kSwapHold, 23, *active);
  }
  // Matching states are not enough: the line must also record these two slots as its pair. With
  // the active call in slot 1 and the held one in slot 0, ActiveCall must be 1 and ConsultCall 0.
  if (line.ActiveCall != static_cast<LONG>(active->iCall)) {
    return TspiError(kSwapHold, 31, tapi::LINEERR_INVALCALLHANDLE);
  }
  if (line.ConsultCall != static_cast<LONG>(iHeld)) {
    return TspiError(kSwapHold, 32, tapi::LINEERR_INVALCALLHANDLE);
  }
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(kSwapHold, active->iLine, &dwSwitchID); refused != 0) {
    return refused;
  }
  // Both connections are built before sending, and the order matters in the call below: the held
  // call goes first, the active one second.
  const SlotConnection heldCall(held);
  const SlotConnection activeCall(*active);
  return SendRequest(kSwapHold, {CSTA3V6::kAlternateCall, dwRequestID, active->iLine}, [&] {
    return C3_Send_CSTA_AlternateCall(heldCall.device.c_str(), &heldCall.call,
                                      activeCall.device.c_str(), &activeCall.call, dwSwitchID);
  });
}
