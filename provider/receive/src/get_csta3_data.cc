// GetCsta3Data: every phase-III unit a switch sends, hex-traced, heartbeat re-armed, decoded
// (or rejected), traced, offered to the extension library and dispatched.
#include "korvane/provider_receive/get_csta3_data.h"

#include <string>

#include "korvane/codec.h"
#include "korvane/gen/operations.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/csta_trace.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/unit_hex_trace.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/association.h"
#include "korvane/provider_receive/link_status_handlers.h"
#include "korvane/provider_receive/receive_tables.h"
#include "korvane/provider_receive/refusal_handlers.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr std::uint16_t kReceiveCategory = 1;

// Any unit of a switch that is up proves it alive.
void RearmHeartbeat(DWORD s) {
  // The range test on s stands before LinkEstablished[s] and must stay there, as it guards the
  // index. An interval of 0 switches the heartbeat timer off.
  if (Core().XeltCfg.dwCheckInterval == 0 || s >= kMaxNodes || LinkLayer().LinkEstablished[s] == 0)
    return;
  // One timer per switch, told apart by adding s to the message number. An interval of 60 and a
  // timeout of 10 give 70 seconds, that is 70000 ms. The sum is formed in 64 bits so that two
  // large settings cannot wrap around.
  SetThreadTimer(TIMERMSG_HEARTBEAT + s,
                 SecondsToMilliseconds(std::uint64_t{Core().XeltCfg.dwCheckInterval} +
                                       Core().XeltCfg.dwCheckTimeOut));
}

// Also reached for an empty unit, with length 0 and possibly null data. The trace shows whatever
// the decoder had filled in before it gave up, and the switch gets a reject.
void Undecodable(const CSTAMsg& partial, const unsigned char* data, DWORD length, DWORD s) {
  TspOutputDebugString("\n\nXelt_3rd.TSP:  Asnel3.LIB: ASN1Stream decode FAILED\n\n");
  PlainEvent(kErrorEvent, kReceiveCategory, 1002, "3", length, data);
  TraceCsta3Message(kTraceReceived, partial);
  C3_Send_CSTA_reject(s);
}

// A missing row and a row without a handler both end silently. The invoke table uses the second
// form for operations such as kSendData.
void Run(const OperationRow* row, const CSTAMsg& message, DWORD s) {
  if (row != nullptr && row->handler != nullptr) row->handler(message, s);
}

void DispatchAcse(const CSTAMsg& message, DWORD s) {
  const ACSE_apdu& acse = *message.aCSE;
  switch (acse.choiceId) {
    case ACSE_apdu::aareCid:
      // The only ACSE handler that is given the inner unit by reference, hence the null test here.
      // The other three receive the whole message and test for themselves.
      if (acse.aare != nullptr) C3_OnACSE_AARE(*acse.aare, s);
      break;
    case ACSE_apdu::rlrqCid:
      C3_OnACSE_RLRQ(message, s);
      break;
    case ACSE_apdu::rlreCid:
      C3_OnACSE_RLRE(message, s);
      break;
    case ACSE_apdu::abrtCid:
      C3_OnACSE_ABRT(message, s);
      break;
    default:  // an association request is not the provider's to answer
      break;
  }
}

// The event's family and its choice inside the family.
bool EventKind(const EventSpecificInfo& info, std::int32_t* event) {
  switch (info.choiceId) {
// Each use expands to one case that ties a family's choice id to the member of the same name. A
// family whose body is null returns false and leaves *event unwritten.
#define KORVANE_EVENT_FAMILY(member)                           \
  case EventSpecificInfo::member##Cid:                         \
    if (info.member == nullptr) return false;                  \
    *event = static_cast<std::int32_t>(info.member->choiceId); \
    return true;
    KORVANE_EVENT_FAMILY(callControlEvents)
    KORVANE_EVENT_FAMILY(callAssociatedEvents)
    KORVANE_EVENT_FAMILY(mediaAttachmentEvents)
    KORVANE_EVENT_FAMILY(physicalDeviceFeatureEvents)
    KORVANE_EVENT_FAMILY(logicalDeviceFeatureEvents)
    KORVANE_EVENT_FAMILY(deviceMaintenanceEvents)
    KORVANE_EVENT_FAMILY(voiceUnitEvents)
    KORVANE_EVENT_FAMILY(vendorSpecEvents)
#undef KORVANE_EVENT_FAMILY
  }
  // Reached for a family that is not listed above; its events are then dropped by the caller.
  return false;
}

void DispatchEventReport(const CSTAMsg& message, const ROIVapdu& invoke, DWORD s) {
  // The cast gives null both for a missing argument and for one of another type, so one test
  // covers the two.
  const auto* report = dynamic_cast<const CSTAEventReportArgument*>(invoke.argument);
  if (report == nullptr || report->eventSpecificInfo == nullptr) return;
  std::int32_t event = 0;
  if (!EventKind(*report->eventSpecificInfo, &event)) return;
  // The choice number is unique only inside its family, so the row is looked up by both.
  const EventRow* row = FindEventRow(report->eventSpecificInfo->choiceId, event);
  if (row != nullptr && row->handler != nullptr) row->handler(message, s);
}

void DispatchInvoke(const CSTAMsg& message, DWORD s) {
  const ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const auto operation = static_cast<std::int64_t>(invoke.operation_value);
  // Every event arrives under this one operation value, so it needs the second lookup by family
  // and event; the invoke table has no row for it.
  if (operation == CSTA3V6::kCSTAEventReport) {
    DispatchEventReport(message, invoke, s);
  } else {
    Run(FindOperationRow(InvokeRows(), operation), message, s);
  }
}

void DropUnmatchedResult(DWORD invokeId, std::int64_t operation, DWORD s) {
  // The connector array is indexed below, so a switch number out of range leaves without a trace.
  if (s >= kMaxNodes) return;
  LinkLayer().ASN1Connector[s].Unsolicited().Trace(
      UnmatchedAnswer::kResult,
      FormatText("\n\nXelt_3rd.TSP: GetCsta3Data, dwSwitchID: %lu, result of operation %ld "
                 "for invokeID %lu, no request pending: dropped\n\n",
                 s, static_cast<std::int32_t>(operation), invokeId));
}

void DispatchResult(const CSTAMsg& message, DWORD s) {
  const RORSapdu& result = *message.rOSE->rors_apdu;
  const auto invokeId = static_cast<std::int64_t>(result.invokeID);
  // Tested while still 64 bits wide: after the cast to DWORD a negative id would look like a large
  // positive one. kMaxInvokeId itself is accepted as an index.
  if (invokeId < 0 || invokeId > kMaxInvokeId) return;
  const auto id = static_cast<DWORD>(invokeId);
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
  std::int64_t operation = 0;
  // Names the place the operation was read from; it serves only as text for the 2010 warning
  // below.
  const char* source = "(provider.InvokeIDtable[invokeID].operation_value)";
  // The operation noted when the request was sent wins over the one in the result. If the entry
  // for id 5 is in use, its operation selects the handler even when the result names another.
  if (entry.bInUse) {
    operation = entry.operation_value;
  } else if (result.rORSapduSeq != nullptr) {
    operation = static_cast<std::int64_t>(result.rORSapduSeq->operation_value);
    source = "(Msg.rOSE->rors_apdu->rORSapduSeq->operation_value)";
  } else {
    // Neither the table nor the result names an operation, so no handler can be chosen.
    SwitchEvent(kErrorEvent, kReceiveCategory, 1015, "(no operation_value available)", id);
    return;
  }
  // Looked up before the test for a pending request, so an unknown operation gives the 2010
  // warning even when nobody waits for the result.
  const OperationRow* row = FindOperationRow(ResultRows(), operation);
  if (row == nullptr) {
    SwitchEvent(kWarningEvent, kReceiveCategory, 2010, source, id);
    return;
  }
  // Of a result nobody waits for only a started monitor asks for more: its stop.
  if (!entry.bInUse && operation != CSTA3V6::kMonitorStart) {
    DropUnmatchedResult(id, operation, s);
    return;
  }
  // The table entry is still as it was found; nothing in this function releases it.
  Run(row, message, s);
}

// The null tests here are what allow DispatchInvoke, DispatchResult and handlers such as
// C3_OnROSE_invoke_systemStatus to dereference the inner unit without testing it again.
void DispatchRose(const CSTAMsg& message, DWORD s) {
  const ROSEapdus& rose = *message.rOSE;
  switch (rose.choiceId) {
    case ROSEapdus::roiv_apduCid:
      if (rose.roiv_apdu != nullptr) DispatchInvoke(message, s);
      break;
    case ROSEapdus::rors_apduCid:
      if (rose.rors_apdu != nullptr) DispatchResult(message, s);
      break;
    case ROSEapdus::roer_apduCid:
      if (rose.roer_apdu != nullptr) InstalledRefusalHandlers().OnError(message, s);
      break;
    case ROSEapdus::rorj_apduCid:
      if (rose.rorj_apdu != nullptr) InstalledRefusalHandlers().OnReject(message, s);
      break;
  }
}

}  // namespace

// False means that the unit could not be decoded. True says only that it was decoded, even if no
// handler was found for it. A length of 0xFFFFFFFF reads as -1 and is treated as 0.
bool GetCsta3Data(DWORD length, const unsigned char* data, DWORD dwSwitchID) {
  // A length of 0 (or one the link object gave as negative) is no unit: undecodable, unread.
  if (static_cast<std::int32_t>(length) <= 0 || data == nullptr) length = 0;
  // Dumped before decoding, so a unit that fails to decode can still be found in the trace.
  if (HexDumpsWanted()) HexTraceUnit("GetCsta3Data", data, length, dwSwitchID, {"\n\n", "\n"});
  // Also before decoding: a unit that cannot be read still shows that the switch is alive. The
  // systemStatus that brings a link up does not arm the timer here, because LinkEstablished is set
  // only later, in its handler.
  RearmHeartbeat(dwSwitchID);
  CSTAMsg message;
  if (length == 0 || !codec::DecodeMessage(message, data, length)) {
    Undecodable(message, data, length, dwSwitchID);
    return false;
  }
  TraceCsta3Message(kTraceReceived, message);
  // Placed before the dispatch, so the extension library is called before a handler has acted on
  // the unit.
  if (Core().bExtendedServices) fn_xlt_CSTAfromMorva(dwSwitchID, message);
  if (message.choiceId == CSTAMsg::aCSECid && message.aCSE != nullptr) {
    DispatchAcse(message, dwSwitchID);
  } else if (message.choiceId == CSTAMsg::rOSECid && message.rOSE != nullptr) {
    DispatchRose(message, dwSwitchID);
  }
  return true;
}

}  // namespace korvane::provider
