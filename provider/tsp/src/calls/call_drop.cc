// TSPI_lineDrop ends a call at the PBX (an offered call at its caller's side, a
// consultation by taking the held call back); TSPI_lineCloseCall frees TAPI's call slot
// without telling the PBX anything and elects the line's next active call.
#include "korvane/gen/operations.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/active_call.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kDrop = "TSPI_lineDrop";
constexpr std::string_view kCloseCall = "TSPI_lineCloseCall";

// A held call is not dropped directly: the application drops the consultation, which brings the
// held call back.
constexpr DWORD kNotDroppable =
    tapi::LINECALLSTATE_IDLE | tapi::LINECALLSTATE_ONHOLD | tapi::LINECALLSTATE_CONFERENCED |
    tapi::LINECALLSTATE_ONHOLDPENDCONF | tapi::LINECALLSTATE_ONHOLDPENDTRANSFER;
constexpr DWORD kHeldPending =
    tapi::LINECALLSTATE_ONHOLDPENDCONF | tapi::LINECALLSTATE_ONHOLDPENDTRANSFER;

// The caller's side of an offered call: its trunk, the gateway's trunk, or the called number.
std::string OfferedCallDevice(const LINE_STRUCTURE& line, DWORD iCall) {
  // The first text that is not empty wins: with both trunks empty and a called number of 4711, the
  // device is 4711. If all three are empty, the result is an empty text.
  for (const PartyText* text : {&line.szTrunk[iCall], &line.szTQXTrunk[iCall], &line.CDPN[iCall]}) {
    if (!text->empty()) return std::string(text->View());
  }
  return {};
}

// The address events carry the address id 0 first and the changed state second, while the line
// device events carry the state first. The call handle is null because the events concern the line
// and not one call.
void RaiseCallCountEvents(const LINE_STRUCTURE& line) {
  if (line.lpfnEventProc == nullptr) return;
  line.lpfnEventProc(line.htLine, nullptr, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_OTHER,
                     0);
  line.lpfnEventProc(line.htLine, nullptr, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OTHER, 0, 0);
  line.lpfnEventProc(line.htLine, nullptr, tapi::LINE_ADDRESSSTATE, 0,
                     tapi::LINEADDRESSSTATE_NUMCALLS, 0);
  line.lpfnEventProc(line.htLine, nullptr, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_NUMCALLS, 0,
                     0);
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineDrop(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall, tapi::LPCSTR,
                              DWORD) {
  TspiEntry entry(kDrop);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kDrop, 3, tapi::LINEERR_INVALCALLHANDLE);
  const LINE_STRUCTURE& line = *call->line;
  const DWORD state = line.dwCallState[call->iCall];
  if (IsCallInStates(state, kNotDroppable)) return RefuseCallState(kDrop, 2, *call);
  // A call held for a transfer or conference needs its consultation known to end it.
  const bool heldPending = OtherCallInStates(line, MAX_CALLS, kHeldPending);
  if (heldPending && line.ConsultCall == kNoCall) return RefuseCallState(kDrop, 4, *call);
  DWORD dwSwitchID = 0;
  // The gate receives the address of dwSwitchID, so it must run before the send calls below use
  // that number.
  if (LONG refused = PassRequestGate(kDrop, call->iLine, &dwSwitchID); refused != 0) return refused;

  SlotConnection connection(*call);
  LONG operation = CSTA3V6::kClearConnection;
  // An offered call is cleared even when another call is held pending, but with the caller's side
  // as the device. Otherwise a pending held call turns the drop into a reconnect, unless the
  // dropped call is the conference itself. Example: with slot 0 in ONHOLDPENDTRANSFER, slot 1
  // connected and no conference, dropping slot 1 sends kReconnectCall; if ConfCall is 1, it sends
  // kClearConnection.
  if (state == tapi::LINECALLSTATE_OFFERING) {
    connection.device = OfferedCallDevice(line, call->iCall);
  } else if (heldPending && line.ConfCall != static_cast<LONG>(call->iCall)) {
    operation = CSTA3V6::kReconnectCall;
  }
  // The lambda refers to connection and operation by reference, so it may run only while this
  // function is active.
  return SendRequest(kDrop, {operation, dwRequestID, call->iLine}, [&] {
    const char* device = connection.device.c_str();
    return operation == CSTA3V6::kReconnectCall
               ? C3_Send_CSTA_Reconnect_call(device, &connection.call, dwSwitchID)
               : C3_Send_CSTA_Clear_connection(device, &connection.call, dwSwitchID);
  });
}

extern "C" LONG TSPI_lineCloseCall(tapi::HDRVCALL hdCall) {
  TspiEntry entry(kCloseCall);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kCloseCall, 1, tapi::LINEERR_OPERATIONFAILED);
  LINE_STRUCTURE& line = *call->line;
  const auto iCall = static_cast<LONG>(call->iCall);
  {
    // The entry guard already holds this lock, so it is entered a second time here and must allow
    // the same thread back in.
    std::lock_guard nested(Core().CRITICALSECTIONFORALLTSPIAPI);
    // The slot is reset before the election because ElectActiveCall reads the stored states. A
    // closed call still marked as confirmed connected would end the search at once and leave the
    // line without an active call although another slot has one.
    ResetCallSlot(line, call->iCall);
    if (line.ConsultCall == iCall) line.ConsultCall = kNoCall;
    if (line.ActiveCall == iCall) ElectActiveCall(line, call->iCall);
  }
  // Raised after the slot and the active call are updated, so that a query made in response finds
  // the new state. The entry guard's lock is still held at this point.
  RaiseCallCountEvents(line);
  return 0;
}
