/*
 * Ends the request that waits under an invoke id when the PBX answers it with an error or a
 * reject. Each entry point reads the id and an issue value from the unit, lets AnswersNoRequest
 * drop what matches no pending request, and passes the rest on to C3_failure. That looks the entry
 * up and branches to the phone or the line path, which repairs the record by operation before the
 * request is completed or cleared. The lock is released between the two steps, so C3_failure
 * checks the entry again.
 */
#include "korvane/provider_results/answer_handlers.h"

#include <mutex>

#include "korvane/platform/clock.h"
#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/requested_features.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "phone_query_sequence.h"
#include "result_frame.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// Lies above kMaxInvokeId, so it cannot index the invoke table: AnswersNoRequest lets it through
// and C3_failure returns at once.
constexpr DWORD kNoInvokeId = 0x8000;
constexpr LONG kNoIssue = -1;
constexpr std::uint16_t kCstaCategory = 1;
constexpr std::uint16_t kConsistencyCategory = 7;
constexpr DWORD kConferenceSetup = 0x40;
constexpr DWORD kFastDataFeature = 8;

// A chosen alternative may still have no value behind it; null then gives -1, like an unknown
// alternative.
template <typename T>
LONG ValueOf(const T* value) {
  return value == nullptr ? kNoIssue : static_cast<LONG>(static_cast<std::int64_t>(*value));
}

// Only the value is returned, not the alternative it came from: an operation value of 4 and a
// security value of 4 both give 4.
LONG IssueOfError(const UniversalFailure* failure) {
  if (failure == nullptr) return kNoIssue;
  switch (failure->choiceId) {
    case UniversalFailure::operationCid:
      return ValueOf(failure->operation);
    case UniversalFailure::securityCid:
      return ValueOf(failure->security);
    case UniversalFailure::stateIncompatibilityCid:
      return ValueOf(failure->stateIncompatibility);
    case UniversalFailure::systemResourceAvailabilityCid:
      return ValueOf(failure->systemResourceAvailability);
    case UniversalFailure::subscribedResourceAvailabilityCid:
      return ValueOf(failure->subscribedResourceAvailability);
    case UniversalFailure::performanceManagementCid:
      return ValueOf(failure->performanceManagement);
    case UniversalFailure::privateDataCid:
      return ValueOf(failure->privateData);
    default:
      return kNoIssue;
  }
}

LONG IssueOfReject(const RORJapduChoice1* problem) {
  if (problem == nullptr) return kNoIssue;
  switch (problem->choiceId) {
    case RORJapduChoice1::generalProblemCid:
      return ValueOf(problem->generalProblem);
    case RORJapduChoice1::invokeProblemCid:
      return ValueOf(problem->invokeProblem);
    case RORJapduChoice1::returnResultProblemCid:
      return ValueOf(problem->returnResultProblem);
    case RORJapduChoice1::returnErrorProblemCid:
      return ValueOf(problem->returnErrorProblem);
    default:
      return kNoIssue;
  }
}

// A reject need not name an invoke, so the id is a choice of its own and may be absent or not an
// integer.
DWORD InvokeIdOfReject(const RORJapdu& reject) {
  if (reject.invokeID == nullptr || reject.invokeID->choiceId != RORJapduChoice::asnIntCid ||
      reject.invokeID->asnInt == nullptr) {
    return kNoInvokeId;
  }
  // The range is checked in 64 bits before narrowing, so a huge id such as 4294967297 becomes
  // kNoInvokeId and is not cut down to 1.
  const auto id = static_cast<std::int64_t>(*reject.invokeID->asnInt);
  return id < 0 || id > kMaxInvokeId ? kNoInvokeId : static_cast<DWORD>(id);
}

// ---- the repairs

void FailStationRequests(DWORD station, DWORD flag, LONG result) {
  for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    if (entry.bInUse && entry.dwLinePhone == station && entry.dwFlag == flag)
      asyncCompletion(id, result);
  }
}

// The device could not be monitored: out of service, its requests failed, and outside
// establish mode 2 its line and phone closed towards TAPI.
void MonitorStartFailed(DWORD station) {
  if (PHONE_STRUCTURE* phone = Core().PhoneTable[station].get()) {
    if (!LinesStayOpen()) {
      phone->dwStatusFlags = 0;
      PhoneEvent(*phone, tapi::PHONE_STATE, tapi::PHONESTATE_DISCONNECTED);
    }
    // Requests are failed before the close event, so TAPI gets their results while the phone is
    // still open to it.
    FailStationRequests(station, kPhoneRequest, tapi::PHONEERR_OPERATIONFAILED);
    // The phone is looked up again, since completing the requests runs TAPI's callback and the
    // earlier pointer may no longer be valid.
    if (!LinesStayOpen() && Core().PhoneTable[station])
      PhoneEvent(*Core().PhoneTable[station], tapi::PHONE_CLOSE, 0);
  }
  LINE_STRUCTURE* line = Core().LineTable[station].get();
  if (line == nullptr) return;
  // A device already out of service is not reported a second time.
  if (line->bInService == 1) {
    const std::string number = StationNumber(station);
    ReportOutOfService(*line, FormatText("\"%s\" in C3_failure", number.c_str()),
                       SwitchOfStation(station));
  }
  if (!LinesStayOpen()) LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_DISCONNECTED);
  FailStationRequests(station, kLineRequest, tapi::LINEERR_OPERATIONFAILED);
  // A line that stays open keeps its record, so the cross-reference of the monitor is dropped
  // there; otherwise the line is closed towards TAPI.
  if (LinesStayOpen()) {
    line->CrossRefID.Clear();
  } else {
    LineEvent(*line, tapi::LINE_CLOSE, 0);
  }
}

// The slots the failed request reserved for a call the PBX never reported are free again;
// other requests' reservations wait for their own calls.
void CleanReservedSlots(LINE_STRUCTURE& line, DWORD station, DWORD dwRequestID) {
  // In a system of several nodes, a station whose switch number is not below the configured count
  // has no switch: with dwNumNodes 2, switch 2 is missing. Such a slot is handed to
  // CheckSwitchOfStation and not dumped, but it is freed all the same.
  const DWORD s = SwitchOfStation(station);
  const bool switchMissing =
      IsMultiNodeSystem() && (s >= Core().XeltCfg.dwNumNodes || s >= kMaxNodes);
  for (DWORD i = 0; i < MAX_CALLS; ++i) {
    // The request id decides ownership, which leaves the slots of other pending requests alone.
    if (!IsReservationOf(line, i, dwRequestID)) continue;
    if (switchMissing) {
      CheckSwitchOfStation(station, "C3_failure");
    } else {
      std::string dump;
      // The dump must come before ResetCallSlot, which clears what it is meant to show.
      Dump_call_slot_entry(dump, station, i);
      const std::string text = FormatText(
          "iCall-Slot cleaned up after makeCall / directedPickupCall / groupPickupCall failed,%s",
          dump.c_str());
      TspOutputDebugString("\n\nXelt_3rd.TSP: C3_failure, " + text + "\n\n");
      PlainEvent(kInformationEvent, kConsistencyCategory, 2007, text);
    }
    ResetCallSlot(line, i);
  }
}

// Takes the line out of service only for kResourceOutOfService. Other issues leave its state as it
// is and are at most traced.
void SnapshotFailed(LINE_STRUCTURE& line, DWORD station, LONG issue) {
  if (issue == kResourceOutOfService) {
    const std::string number = StationNumber(station);
    ReportOutOfService(
        line,
        FormatText("\"%s\" in C3_failure (snapshotDevice failed due to resourceOutOfService)",
                   number.c_str()),
        SwitchOfStation(station));
    // With lines kept open the report is enough, and TAPI gets no disconnect for line or phone.
    if (LinesStayOpen()) return;
    LineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_DISCONNECTED);
    if (PHONE_STRUCTURE* phone = Core().PhoneTable[station].get()) {
      // The status is cleared before the event, so a callback that reads it already finds the
      // phone disconnected.
      phone->dwStatusFlags = 0;
      PhoneEvent(*phone, tapi::PHONE_STATE, tapi::PHONESTATE_DISCONNECTED);
    }
    return;
  }
  if (issue == kInvalidDeviceId && line.bSFRFormat) return;  // a MULAP group's own number
  DebugText("\n\nXelt_3rd.TSP: C3_failure, snapshotDevice failed, issue %ld\n\n", issue);
}

void PhoneRequestFailed(DWORD invokeId, const INVOKEID_ENTRY& entry) {
  PHONE_STRUCTURE* phone = Core().PhoneTable[entry.dwLinePhone].get();
  // With the phone closed nobody waits for a result, so the entry is cleared without a completion.
  if (phone == nullptr) return reset_invokeIDtable(invokeId);
  // The phone is resumed when operation 262 fails as well, so that a refused query does not leave
  // it suspended.
  if (entry.operation_value == 262) {
    ResumePhone(*phone);
    reset_invokeIDtable(invokeId);
  } else if (entry.RequestedFeature == kFastDataFeature) {
    DebugText("\n\nXelt_3rd.TSP: C3_failure, REQUESTED_FEATURE_FASTDATA_PHONE, operation %ld\n\n",
              entry.operation_value);
  }
  asyncCompletion(invokeId, tapi::PHONEERR_OPERATIONFAILED);
}

// Undoes by operation what the request had prepared in the line record, then completes it. The
// repairs come first, so the completion callback finds the slots already released.
void LineRequestFailed(DWORD invokeId, const INVOKEID_ENTRY& entry, LONG issue) {
  const DWORD station = entry.dwLinePhone;
  LINE_STRUCTURE* line = Core().LineTable[station].get();
  if (line == nullptr) return reset_invokeIDtable(invokeId);
  // A failed conference or consultation frees the slots it reserved, else they would take
  // the next call's first event.
  if (entry.operation_value == 6 || entry.operation_value == 7)
    ReleaseReservationsOf(*line, entry.dwRequestID);
  switch (entry.operation_value) {
    case 7:
      // Only a consultation made for a conference set-up gives up the conference call and its
      // first member. One made for another feature, such as a transfer, leaves them alone.
      if (entry.RequestedFeature == kConferenceSetup) {
        line->ConfCall = kNoCall;
        line->ConfMembers[0] = kNoCall;
      }
      break;
    // These operations reserve a slot for a call that is still to be reported. After a failure no
    // event would come to fill it, so it is freed here.
    case 10:
    case 220:
    case 221:
      CleanReservedSlots(*line, station, entry.dwRequestID);
      break;
    case 71:
      MonitorStartFailed(station);
      break;
    case 74:
      SnapshotFailed(*line, station, issue);
      break;
    case 232:
      // The application learns of the failure from LINE_GENERATE with CANCEL, which carries its
      // end-to-end id; with id 0 no event is sent. ActiveCall is checked against both bounds
      // because it is used as a slot index.
      if (entry.dwRequestID != 0 && line->ActiveCall >= 0 &&
          line->ActiveCall < static_cast<LONG>(MAX_CALLS)) {
        CallEvent(*line, static_cast<DWORD>(line->ActiveCall), tapi::LINE_GENERATE,
                  tapi::LINEGENERATETERM_CANCEL, entry.dwRequestID, platform::TickCount());
      }
      reset_invokeIDtable(invokeId);
      break;
    case 260:
      // One key of a dial-digits request: completing it takes its id from the other keys.
      if (entry.RequestedFeature == kDialDigitsFeature) break;
      [[fallthrough]];
    default:
      DebugText("\n\nXelt_3rd.TSP: C3_failure, operation %ld failed\n\n", entry.operation_value);
      break;
  }
  asyncCompletion(invokeId, tapi::LINEERR_OPERATIONFAILED);
}

// An error or reject that ends a clean-up stop, or that names an invoke with no request
// pending, goes no further: the latter writes a trace line within the bound of its kind.
bool AnswersNoRequest(UnmatchedAnswer kind, const char* handler, DWORD invokeId, DWORD s) {
  if (invokeId > kMaxInvokeId || s >= kMaxNodes) return false;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // Asked before the table is consulted, so the answer to a clean-up stop is not traced as an
  // unmatched one.
  if (EndCleanupStop(invokeId, s)) {
    DebugText("\n\nXelt_3rd.TSP: %s, invokeID = %lu, the node answered a clean-up monitorStop\n\n",
              handler, invokeId);
    return true;
  }
  if (Core().InvokeIDtable[invokeId].bInUse) return false;
  // The bound is counted per connector and kind, so a node that sends many stray answers does not
  // fill the trace.
  LinkLayer().ASN1Connector[s].Unsolicited().Trace(
      kind, FormatText("\n\nXelt_3rd.TSP: %s, dwSwitchID: %lu, invokeID = %lu, no request "
                       "pending: dropped\n\n",
                       handler, s, invokeId));
  return true;
}

}  // namespace

void C3_OnROSE_error(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  // The unit must already be known to be a ROSE error, as both pointers are followed without a
  // test.
  const ROERapdu& error = *message.rOSE->roer_apdu;
  const auto id = static_cast<std::int64_t>(error.invokeID);
  // An id of 5 stays 5, while -1 or one above the limit becomes kNoInvokeId and fails no request.
  const DWORD invokeId = id < 0 || id > kMaxInvokeId ? kNoInvokeId : static_cast<DWORD>(id);
  if (AnswersNoRequest(UnmatchedAnswer::kError, "C3_OnROSE_error", invokeId, dwSwitchID)) return;
  const LONG issue = IssueOfError(error.parameter);
  DebugText(
      "\n\nXelt_3rd.TSP: C3_OnROSE_error, invokeID = %lu, error_value = %ld, parameter = %d, "
      "issue = %ld\n\n",
      invokeId, static_cast<LONG>(static_cast<std::int64_t>(error.error_value)),
      error.parameter != nullptr ? static_cast<int>(error.parameter->choiceId) : -1, issue);
  C3_failure(invokeId, issue);
}

void C3_OnROSE_reject(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const RORJapdu& reject = *message.rOSE->rorj_apdu;
  const DWORD invokeId = InvokeIdOfReject(reject);
  if (AnswersNoRequest(UnmatchedAnswer::kReject, "C3_OnROSE_reject", invokeId, dwSwitchID)) return;
  const LONG issue = IssueOfReject(reject.problem);
  DebugText("\n\nXelt_3rd.TSP: C3_OnROSE_reject, invokeID = %lu, problem = %d, issue = %ld\n\n",
            invokeId, reject.problem != nullptr ? static_cast<int>(reject.problem->choiceId) : -1,
            issue);
  C3_failure(invokeId, issue);
  // Written after C3_failure even when the reject had no usable id and nothing failed. A reject
  // dropped by AnswersNoRequest has returned earlier and leaves no event.
  PlainEvent(kErrorEvent, kCstaCategory, 1003, "3");
}

void C3_failure(DWORD invokeId, LONG issue) {
  // Must stay ahead of the table access below, which uses the id as an index.
  if (invokeId > kMaxInvokeId) return;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // Taken as a copy, because completing or clearing the request changes the table's entry while
  // the repairs still work from these values.
  const INVOKEID_ENTRY entry = Core().InvokeIDtable[invokeId];
  // The configured count is capped at the table size, so a station that passes the next check is a
  // valid index into the line and phone tables.
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  if (!entry.bInUse || entry.dwLinePhone >= stations) return reset_invokeIDtable(invokeId);
  CheckSwitchOfStation(entry.dwLinePhone, "C3_failure");
  // A flag other than kLineRequest takes the phone path, so a new kind of request would end up
  // there.
  if (entry.dwFlag != kLineRequest) return PhoneRequestFailed(invokeId, entry);
  LineRequestFailed(invokeId, entry, issue);
}

}  // namespace korvane::provider
