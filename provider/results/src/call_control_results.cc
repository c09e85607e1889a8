// The results of call control: most complete their request; the make call raises the line's
// call-count events, the consultation of a transfer or conference sets up the conference call
// or chains the one-step transfer's makeCall, the single-step transfer takes the call
// linkage, and the digit requests end their sequence.
#include <mutex>

#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"
#include "korvane/privdata_items/vendor_private_data.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/requested_features.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_results/result_handlers.h"
#include "result_frame.h"

namespace korvane::provider {

using namespace CSTA3V6;
using privdata::OfficePrivateDataElement;

namespace {

// RequestedFeature values that a consultation's entry carries back to
// C3_OnROSE_result_ConsultationCall, which picks its branch by them. kOneStepTransfer has a second
// use: ChainOneStepTransfer records it for the makeCall it sends, so C3_OnROSE_result_MakeCall has
// to accept it as well.
constexpr DWORD kOneStepTransfer = 0x8000;
constexpr DWORD kTransferSetup = 0x20;
constexpr DWORD kConferenceSetup = 0x40;
constexpr DWORD kAddToConference = 0x80;

// The lock is taken before the entry is looked up and held until the completion is done, so no
// other holder can change the entry in between. If the check yields nothing, nothing is completed
// here.
void CompleteLineRequest(const codec::CSTAMsg& message, const char* handler) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (const auto checked = CheckResultEntry(message, handler, ResultObject::kLine))
    asyncCompletion(checked->invokeId, 0);
}

// Slot numbers in the line structure are signed, so the test for a negative value has to come
// before any cast to DWORD: -1 would turn into 4294967295 and index far outside the call arrays.
bool ValidSlot(LONG iCall) { return iCall >= 0 && iCall < static_cast<LONG>(MAX_CALLS); }

// ---- consultation

void ConferenceSetUp(LINE_STRUCTURE& line) {
  const LONG conf = line.ConfCall;
  // The conference call needs a slot that is still free. Otherwise the line stays as it is,
  // although the caller has already completed the request with success.
  if (!ValidSlot(conf) || line.dwCallState[conf] != kFreeCallSlot) return;
  const auto iConf = static_cast<DWORD>(conf);
  SetCallStateOfSlot(line, iConf, tapi::LINECALLSTATE_ONHOLDPENDCONF, 0);
  line.dwOrigin[iConf] = tapi::LINECALLORIGIN_CONFERENCE;
  // The origin is stored before this event, so an application that reads the call information on
  // LINE_CALLINFO finds the conference origin.
  CallEvent(line, iConf, tapi::LINE_CALLINFO, tapi::LINECALLINFOSTATE_ORIGIN);
  // Only the first member is moved to the conferenced state here. Without a valid first member the
  // conference call still becomes the line's active call below.
  if (ValidSlot(line.ConfMembers[0])) {
    const auto iMember = static_cast<DWORD>(line.ConfMembers[0]);
    // The state mode of a conferenced call is the conference call's handle.
    const auto confHandle =
        static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(line.htCall[iConf]));
    SetCallStateOfSlot(line, iMember, tapi::LINECALLSTATE_CONFERENCED, confHandle);
  }
  // Both indexes now name the conference slot. Code that goes by ActiveCall, such as
  // C3_OnROSE_result_generateDigits, therefore raises its events on the conference call from here
  // on.
  line.ActiveCall = conf;
  line.ConsultCall = conf;
}

// Adding a party works on a conference call that already has its slot, so unlike ConferenceSetUp
// there is no test for a free slot, and ActiveCall keeps its value.
void AddToConference(LINE_STRUCTURE& line) {
  const LONG conf = line.ConfCall;
  if (!ValidSlot(conf)) return;
  SetCallStateOfSlot(line, static_cast<DWORD>(conf), tapi::LINECALLSTATE_ONHOLDPENDCONF, 0);
  line.ConsultCall = conf;
}

// The one-step transfer goes on with the makeCall to the destination its slot keeps; the
// request completes with that makeCall's result.
void ChainOneStepTransfer(const ResultEntry& checked) {
  const DWORD station = checked.station;
  const DWORD s = SwitchOfStation(station);
  // With several nodes the switch number must be below both the configured node count and
  // kMaxNodes: with four nodes configured, 3 passes and 4 fails. The request is then completed
  // with an error, so it does not stay open.
  if (IsMultiNodeSystem() && (s >= Core().XeltCfg.dwNumNodes || s >= kMaxNodes)) {
    CheckSwitchOfStation(station, "C3_OnROSE_result_ConsultationCall");
    asyncCompletion(checked.invokeId, tapi::LINEERR_OPERATIONFAILED);
    return;
  }
  LINE_STRUCTURE& line = *Core().LineTable[station];
  const DWORD requestId = checked.entry.dwRequestID;
  // The slot is found by the request id stored with the destination. Zero marks a slot without a
  // pending one-step transfer, so a request id of zero must not be searched for; the loop is then
  // skipped and the request fails below.
  for (DWORD i = 0; requestId != 0 && i < MAX_CALLS; ++i) {
    if (line.dwOneStepTransferRequestID[i] != requestId) continue;
    const std::string device = StationNumber(station);
    const std::string destination = line.szOneStepTransferDestAddress[i].c_str();
    const DWORD invokeId = C3_Send_CSTA_Make_call(device.c_str(), destination.c_str(), s);
    // An invoke id of zero means the makeCall was not sent. Leaving the loop leads to the same
    // error completion as finding no slot.
    if (invokeId == 0) break;
    // The makeCall is recorded under the original request id, which lets its result complete the
    // request the application is waiting for.
    RecordRequest(invokeId, CSTA3V6::kMakeCall, requestId, station, kOneStepTransfer);
    line.szOneStepTransferDestAddress[i].Assign("");
    line.dwOneStepTransferRequestID[i] = 0;
    // The consultation's entry is released without a completion, because the request is still
    // running under the new invoke id. Completing it here as well would answer the same request
    // twice.
    reset_invokeIDtable(checked.invokeId);
    return;
  }
  asyncCompletion(checked.invokeId, tapi::LINEERR_OPERATIONFAILED);
}

// ---- single-step transfer

bool FirstOctetDiffers(const privdata::Octets& value, const auto& field) {
  // An empty field has no first octet: it counts as different.
  return field.empty() || value.front() != field.data()[0];
}

void TakeCallLinkage(LINE_STRUCTURE& line, DWORD iCall, const privdata::CPrivCallLinkage& linkage) {
  const auto& gid = linkage.aclGid.value;
  // The test for an empty value has to stand first, since FirstOctetDiffers reads the value's
  // front octet without checking that there is one.
  if (!gid.empty() && FirstOctetDiffers(gid, line.CallLinkageID[iCall])) {
    if (!line.CallLinkageID[iCall].Assign(gid.data(), gid.size())) {
      DebugText(
          "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_SingleStepTransfer, aclGid of %lu "
          "octets not stored\n\n",
          static_cast<DWORD>(gid.size()));
    } else if (IsMultiNodeSystem()) {
      // Raised only after a new aclGid was stored, and only in a multi-node system. The aclTid
      // below is stored without an event, and a failure to store one of the two does not hold back
      // the other.
      CallEvent(line, iCall, tapi::LINE_CALLINFO, tapi::LINECALLINFOSTATE_RELATEDCALLID);
    }
  }
  const auto& tid = linkage.aclTid.value;
  if (!tid.empty() && FirstOctetDiffers(tid, line.ThreadID[iCall]) &&
      !line.ThreadID[iCall].Assign(tid.data(), tid.size())) {
    DebugText(
        "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_SingleStepTransfer, aclTid of %lu "
        "octets not stored\n\n",
        static_cast<DWORD>(tid.size()));
  }
}

// Returns MAX_CALLS when no slot matches; a caller has to test for it before using the result as
// an index.
DWORD SlotOfCall(const LINE_STRUCTURE& line, const ConnectionID* call) {
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    const DWORD state = line.dwCallState[i];
    // Free and idle slots are passed over, so an id left behind in one of them cannot be taken for
    // the transferred call.
    if (state == kFreeCallSlot || state == tapi::LINECALLSTATE_IDLE) continue;
    const asn1::AsnOcts* id = ConnectionCallID(call);
    // The lengths are compared before the octets, so std::equal never reads past the end of either
    // id. A stored id of four octets cannot match one of five, and an empty stored id matches
    // nothing.
    if (id != nullptr && !line.CallID[i].empty() && line.CallID[i].size() == id->Length() &&
        std::equal(line.CallID[i].data(), line.CallID[i].data() + id->Length(), id->Octets())) {
      return i;
    }
  }
  return MAX_CALLS;
}

// The caller has already completed the request, so a missing result, missing private data or an
// unknown call only means that no linkage is taken; the transfer still counts as done.
void TakeTransferLinkage(LINE_STRUCTURE& line, const SingleStepTransResult* result) {
  if (result == nullptr) return;
  const auto* elements = privdata::FirstVendorElements(result->extensions);
  if (elements == nullptr) return;
  for (const OfficePrivateDataElement& element : *elements) {
    const auto* linkage = element.Get<OfficePrivateDataElement::PrivCallLinkageCid>();
    if (linkage == nullptr) {
      DebugText("\n\nXelt_3rd.TSP: C3_OnROSE_result_SingleStepTransfer, element %lu skipped\n\n",
                element.choiceId);
      continue;
    }
    if (result->transferredCall == nullptr) continue;
    const DWORD iCall = SlotOfCall(line, result->transferredCall);
    if (iCall != MAX_CALLS) TakeCallLinkage(line, iCall, *linkage);
  }
}

// Another key of the same dial-digits request is still to answer.
bool OtherKeyPending(const ResultEntry& checked) {
  // The scan includes kMaxInvokeId itself, so the table needs an element at that index. It starts
  // at 1, as zero is the value a failed send returns.
  for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
    // The answered key's own entry is still in use during this scan. Without this line the last
    // key would find itself pending and the request would never complete.
    if (id == checked.invokeId) continue;
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    if (entry.bInUse && entry.operation_value == CSTA3V6::kButtonPress &&
        entry.dwRequestID == checked.entry.dwRequestID &&
        entry.dwLinePhone == checked.entry.dwLinePhone) {
      return true;
    }
  }
  return false;
}

}  // namespace

// This handler and those that follow, down to setMessageWaitingIndicator, differ only in the name
// they pass on. They change no call state themselves and ignore the second argument.
void C3_OnROSE_result_AlternateCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_AlternateCall");
}
void C3_OnROSE_result_AnswerCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_AnswerCall");
}
void C3_OnROSE_result_ClearConnection(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_ClearConnection");
}
void C3_OnROSE_result_ConferenceCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_ConferenceCall");
}
void C3_OnROSE_result_HoldCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_HoldCall");
}
void C3_OnROSE_result_ReconnectCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_ReconnectCall");
}
void C3_OnROSE_result_RetrieveCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_RetrieveCall");
}
void C3_OnROSE_result_TransferCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_TransferCall");
}
void C3_OnROSE_result_deflectCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_deflectCall");
}
void C3_OnROSE_result_directedPickupCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_directedPickupCall");
}
void C3_OnROSE_result_groupPickupCall(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_groupPickupCall");
}
void C3_OnROSE_result_PlayMessage(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_PlayMessage");
}
void C3_OnROSE_result_Stop(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_Stop");
}
void C3_OnROSE_result_setMessageWaitingIndicator(const codec::CSTAMsg& m, DWORD) {
  CompleteLineRequest(m, "C3_OnROSE_result_setMessageWaitingIndicator");
}

void C3_OnROSE_result_MakeCall(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked = CheckResultEntry(message, "C3_OnROSE_result_MakeCall", ResultObject::kLine);
  if (!checked) return;
  const DWORD feature = checked->entry.RequestedFeature;
  // A result whose entry carries none of these features just releases the entry, with no
  // completion to the application.
  if (feature != kLineMakeCallFeature && feature != kLineDialFeature &&
      feature != kOneStepTransfer) {
    reset_invokeIDtable(checked->invokeId);
    return;
  }
  asyncCompletion(checked->invokeId, 0);
  // Dialing on an existing call and the chained makeCall of a one-step transfer end with the
  // completion. Only a make-call request goes on to tell applications that the number of calls
  // changed, for the address and for the line device.
  if (feature != kLineMakeCallFeature) return;
  LINE_STRUCTURE& line = *Core().LineTable[checked->station];
  LineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_OTHER);
  LineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OTHER);
  LineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_NUMCALLS);
  LineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_NUMCALLS);
}

void C3_OnROSE_result_ConsultationCall(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_ConsultationCall", ResultObject::kLine);
  if (!checked) return;
  LINE_STRUCTURE& line = *Core().LineTable[checked->station];
  switch (checked->entry.RequestedFeature) {
    case kTransferSetup:
      asyncCompletion(checked->invokeId, 0);
      break;
    case kConferenceSetup:
      asyncCompletion(checked->invokeId, 0);
      ConferenceSetUp(line);
      break;
    case kAddToConference:
      asyncCompletion(checked->invokeId, 0);
      AddToConference(line);
      break;
    case kOneStepTransfer:
      // The one branch that does not complete the request straight away. ChainOneStepTransfer
      // takes over the entry and either releases it for the makeCall or completes it with an
      // error.
      ChainOneStepTransfer(*checked);
      break;
    default:
      reset_invokeIDtable(checked->invokeId);
      break;
  }
}

void C3_OnROSE_result_SingleStepTransfer(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_SingleStepTransfer", ResultObject::kLine);
  if (!checked) return;
  asyncCompletion(checked->invokeId, 0);
  TakeTransferLinkage(*Core().LineTable[checked->station],
                      ResultOf<SingleStepTransResult>(message));
}

void C3_OnROSE_result_generateDigits(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_generateDigits", ResultObject::kLine);
  if (!checked) return;
  LINE_STRUCTURE& line = *Core().LineTable[checked->station];
  // LINE_GENERATE carries the end reason, the id of the generation and a tick count. The event
  // needs a request id and a valid active call; without them it is left out.
  if (checked->entry.dwRequestID != 0 && ValidSlot(line.ActiveCall)) {
    CallEvent(line, static_cast<DWORD>(line.ActiveCall), tapi::LINE_GENERATE,
              tapi::LINEGENERATETERM_DONE, checked->entry.dwRequestID, platform::TickCount());
  }
  // The entry is released without asyncCompletion in either case, because the event above is what
  // reports the end of the generation.
  reset_invokeIDtable(checked->invokeId);
}

void C3_OnROSE_result_buttonPress(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_buttonPress", ResultObject::kLine);
  if (!checked) return;
  const DWORD feature = checked->entry.RequestedFeature;
  // A dial-digits request completes at its last key; a failed key already completed it and
  // took its request id from the other keys' entries.
  if (feature == kButtonPressFeature ||
      (feature == kDialDigitsFeature && !OtherKeyPending(*checked))) {
    asyncCompletion(checked->invokeId, 0);
  } else {
    reset_invokeIDtable(checked->invokeId);
  }
}

}  // namespace korvane::provider
