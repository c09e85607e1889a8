// The frame every call-control request of a station line passes between its own checks and
// its return: the request gate (switch, output queue, link and device), the partner routing
// of requests that may go to another switch, and the last step that sends one CSTA request
// and records it in the invoke table, or, for a node that speaks CSTA phase II (node types
// 1 and 4), sends nothing and completes the request at once.
//
//   LONG TSPI_lineHold(DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
//     TspiEntry entry(kFunction);
//     const std::optional<CallSlotRef> call = FindCall(hdCall);
//     if (!call) return TspiError(kFunction, 11, LINEERR_INVALCALLHANDLE);
//     if (call->line->dwCallState[call->iCall] != LINECALLSTATE_CONNECTED)
//       return RefuseCallState(kFunction, 2, *call);
//     DWORD dwSwitchID = 0;
//     if (LONG refused = PassRequestGate(kFunction, call->iLine, &dwSwitchID)) return refused;
//     const SlotConnection connection(*call);
//     return SendRequest(kFunction, {9, dwRequestID, call->iLine}, [&] {
//       return C3_Send_CSTA_Hold_call(connection.device.c_str(), &connection.call, dwSwitchID);
//     });
//   }
//
// Thread rules: under the provider lock, held from the lookup to the return.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

// ---- the station and its call

// Station i's number (szStationID), within its 13-character field.
std::string StationNumberOf(DWORD iLine);

// The connection a request names by default: the station number and the slot's CallID.
struct SlotConnection {
  explicit SlotConnection(const CallSlotRef& slot);
  std::string device;
  asn1::AsnOcts call;
};

// ---- refusals and call slots

// True when state is one of the LINECALLSTATE_ bits of states (a free slot is in none).
inline bool IsCallInStates(DWORD state, DWORD states) {
  return state != kFreeCallSlot && (state & states) != 0;
}
// True when a slot of the line other than iCall is in one of states.
bool OtherCallInStates(const LINE_STRUCTURE& line, DWORD iCall, DWORD states);

// A refusal for the call state: the slot's Dump_call_slot_entry text, then the error trace
// "Xelt_3rd: ERROR,<function>,<step>"; gives code.
tapi::LONG RefuseCallState(std::string_view function, int step, const CallSlotRef& slot,
                           tapi::LONG code = tapi::LINEERR_INVALCALLSTATE);

// True when slot iCall is a reservation: free, with TAPI's handle of a request's call.
bool IsReservedSlot(const LINE_STRUCTURE& line, DWORD iCall);
// The lowest slot from `from` on that is free (dwCallState 0xFFFFFFFF) and no reservation;
// MAX_CALLS when none.
DWORD NextUnreservedSlot(const LINE_STRUCTURE& line, DWORD from);
// The slot for a new reservation: the lowest free slot that is no reservation, above every
// pending reservation (the node's first events meet reservations lowest first, in the order
// the requests went out); only with none above, the lowest below. Without a reservation the
// lowest free slot. MAX_CALLS when none.
DWORD FirstFreeCallSlot(const LINE_STRUCTURE& line);
// No free slot for a new call of function: the trace "MAX_CALLS exceeded" with the station
// number and TAPI device id, event 1041 (category 28) "in <function> for DeviceID =
// "<number>"" with the line's 152 call states (608 bytes) as data, error trace 5; gives
// LINEERR_RESOURCEUNAVAIL.
tapi::LONG RefuseNoFreeCallSlot(std::string_view function, DWORD iLine);
// Reserves slot iCall for TAPI's new call of request dwRequestID: htCall, dwOrigin, the
// new-call tick count now, the request id, *lphdCall the slot's handle. dwCallState stays
// free until the PBX reports the call.
void ReserveCallSlot(LINE_STRUCTURE& line, DWORD iCall, tapi::HTAPICALL htCall, DWORD dwOrigin,
                     tapi::LPHDRVCALL lphdCall, tapi::DRV_REQUESTID dwRequestID);
// What an entry point that reserved slots returns: result, after freeing the request's
// reservations when it was refused or completed at once without the PBX.
tapi::LONG KeepReservationsIfSent(LINE_STRUCTURE& line, tapi::DRV_REQUESTID dwRequestID,
                                  tapi::LONG result);

// ---- the request gate

// In this order:
//   switch: for node types 3 and 5 StationSwitchID of station i, else 0; one not below
//     dwNumNodes gives LINEERR_OPERATIONFAILED (trace "dwSwitchID not found", event 1006)
//   output queue: at or above dwAsn1QueueMaxInvokePercentage LINEERR_REQUESTOVERRUN (event
//     2015)
//   link and device, only in establish mode 2: the switch's link down or the line not in
//     service gives LINEERR_RESOURCEUNAVAIL
// 0 with *dwSwitchID, or the refusal. The phase is the last step (SendRequest).
tapi::LONG PassRequestGate(std::string_view function, DWORD iLine, DWORD* dwSwitchID);

// Where a request that may follow the call's partner goes.
struct RequestTarget {
  DWORD dwSwitchID = 0;
  std::string device;  // the station number, or the partner's device
  asn1::AsnOcts call;  // the slot's CallID, or the partner's call
};

// The gate with partner routing. For node types 3 and 5: switch, link and device, then, if
// the slot has a partner connection (PrivPartnerConnection_CallID and
// szPrivPartnerConnection_DeviceID both set), the partner's switch by its device number
// (none: LINEERR_OPERATIONFAILED, "dwPartnerSwitchID not found", event 1006 with
// 0xFFFFFFFF), the output queue of that switch, and its link (down: LINEERR_OPERATIONFAILED,
// event 2004; the error trace partnerLinkStep when given); without a partner the output
// queue of the station's switch. Other node types: PassRequestGate. 0 with *target (the
// partner's device and call on its switch, else the station number and CallID), or the
// refusal.
tapi::LONG PassPartnerGate(std::string_view function, const CallSlotRef& slot,
                           RequestTarget* target, std::optional<int> partnerLinkStep = {});

// ---- sending and recording

// What the invoke table records of a request.
struct RequestRecord {
  LONG operation = 0;     // CSTA operation value
  DWORD dwRequestID = 0;  // TAPI's request id (the end-to-end id of a digit generation)
  DWORD dwLinePhone = 0;  // station slot
  DWORD RequestedFeature = 0;
  DWORD dwFlag = kLineRequest;  // kPhoneRequest for a phone's request
  bool synchronous = false;     // the entry point returns 0, not the request id
};

// The phase-II rule for a request that passed its checks and gate: an asynchronous request
// is completed at once through the completion callback with LINEERR_OPERATIONUNAVAIL
// (PHONEERR_OPERATIONUNAVAIL for a phone) and its id returned; a synchronous one returns
// that code. Nothing is sent or recorded.
tapi::LONG CompletePhaseTwoRequest(const RequestRecord& record);

// Records the invoke a builder returned: {in use, operation, now, request id, station,
// feature, flag}; gives dwRequestID, or 0 for a synchronous request. An invoke id 0 (the
// unit did not encode, nothing was sent) records nothing and gives LINEERR_OPERATIONFAILED
// (PHONEERR_OPERATIONFAILED) with error trace 900. A request whose unit the link refused
// stays recorded: the consistency check fails it when it times out.
tapi::LONG RecordSentRequest(std::string_view function, const RequestRecord& record,
                             DWORD invokeId);

// The last step of every request: the phase-II rule when bPhase3Csta is clear, else
// build() (a request builder's call, giving the invoke id) inside a nested entry of the
// provider lock and the record of its invoke. Returns what the entry point returns.
template <typename Build>
tapi::LONG SendRequest(std::string_view function, const RequestRecord& record, Build&& build);

// ---- implementation

bool PhaseThreeCsta();

template <typename Build>
tapi::LONG SendRequest(std::string_view function, const RequestRecord& record, Build&& build) {
  if (!PhaseThreeCsta()) return CompletePhaseTwoRequest(record);
  std::lock_guard nested(Core().CRITICALSECTIONFORALLTSPIAPI);
  const DWORD invokeId = build();
  return RecordSentRequest(function, record, invokeId);
}

}  // namespace korvane::provider
