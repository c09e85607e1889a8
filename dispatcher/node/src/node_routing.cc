// CProtoService, of node_object.h: the private "Routing of what the node sends".
// Where the node's remote operations go: answers to the client that asked, under its own
// invoke id; monitor results and event reports to the clients of the shared monitor,
// under their own cross references; call-detail reports and data-path requests to their
// registered clients; the node's own systemStatus and cDRReport answered here.
#include <algorithm>

#include "event_fan_out.h"
#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/gen/operations.h"
#include "korvane/privdata_items/vendor_private_data.h"
#include "rose_invoke_id.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;
using privdata::ACL2;

// Null stands both for a result without a sequence and for one of another type, so callers need a
// single check. The message must already be known to hold a result: rors_apdu itself is not
// tested.
template <class Result>
Result* ResultOf(CSTAMsg& message) {
  RORSapduSeq* part = message.rOSE->rors_apdu->rORSapduSeq;
  return part != nullptr ? dynamic_cast<Result*>(part->result) : nullptr;
}

template <class Argument>
Argument* ArgumentOf(CSTAMsg& message) {
  return dynamic_cast<Argument*>(message.rOSE->roiv_apdu->argument);
}

// The data-service frame of an escape result: application 1 in its first private data.
const ACL2* DataServiceFrameOf(CSTAMsg& message) {
  const auto* result = ResultOf<EscapeResult>(message);
  if (result == nullptr || result->choiceId != EscapeResult::extensionsCid) return nullptr;
  const ACL2* frame = privdata::AclFrameOf(privdata::FirstVendorPrivateData(result->extensions));
  // The payload is not looked at. A data-service frame of whatever action qualifies, and the
  // caller reads the action from it.
  return frame != nullptr && frame->Application == ACL2::TDS ? frame : nullptr;
}

// The cross reference of a node escape carrying a MAINT heartbeat (message type 2).
std::optional<std::int32_t> NodeHeartbeatOf(CSTAMsg& message) {
  const auto* argument = ArgumentOf<EscapeArgument>(message);
  if (argument == nullptr || argument->privateData == nullptr) return std::nullopt;
  const ACL2* frame = privdata::AclFrameOf(privdata::VendorPrivateDataOf(argument->privateData));
  if (frame == nullptr || frame->Application != ACL2::MAINTApplication) return std::nullopt;
  const auto* maint = frame->PayloadAs<privdata::MAINT>();
  if (maint == nullptr || maint->MessageType != privdata::MAINT::HeartbeatMessage)
    return std::nullopt;
  return maint->CrossRef;
}

// The copy outlives the message, which is rewritten and passed on afterwards.
std::vector<std::uint8_t> OctetsOf(const asn1::AsnOcts& octets) {
  return {octets.Octets(), octets.Octets() + octets.Length()};
}

}  // namespace

// --- what the node sends ------------------------------------------------------------------

void CProtoService::OnNodeInvoke(CSTAMsg& message) {
  const ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  switch (static_cast<int>(invoke.operation_value)) {
    case CSTA3V6::kCSTAEventReport: {
      CEventFanOut report;
      if (report.Take(message)) FanOutEvent(report);
      break;
    }
    case CSTA3V6::kStartDataPath:
      registrations_.RouteStartDataPath(message);
      break;
    case CSTA3V6::kStopDataPath:
      registrations_.RouteStopDataPath(message);
      break;
    case CSTA3V6::kSystemStatus:
      // The answer goes back under the node's own invoke id, before a link not yet established is
      // taken as established. The request is also counted as if a heartbeat had been answered,
      // because a node that asks is alive.
      SendToNode(units::SystemStatusResult(static_cast<std::int32_t>(invoke.invokeID)));
      if (!linkClient_.IsEstablished()) OnNodeEstablished();
      supervision_.OnHeartbeatAnswer();
      break;
    case CSTA3V6::kCDRReport:
      registrations_.SendCdrReport(message);
      break;
    case CSTA3V6::kSendData:
      registrations_.SendToDataPathClients(message);
      break;
    case CSTA3V6::kEscape:
      // Of the node's escapes only the heartbeat is acted on; others end here without an answer or
      // a trace.
      if (const std::optional<std::int32_t> crossRef = NodeHeartbeatOf(message)) {
        CheckQueueFill(*crossRef);
      }
      break;
    default:
      break;
  }
}

// The operation selects who needs to see the result besides the client. Operations without a case
// of their own go to RouteResult, which needs only the invoke id. That is why a result without a
// sequence can still reach its client.
void CProtoService::OnNodeResult(CSTAMsg& message) {
  const RORSapduSeq* part = message.rOSE->rors_apdu->rORSapduSeq;
  const int operation = part != nullptr ? static_cast<int>(part->operation_value) : 0;
  switch (operation) {
    case CSTA3V6::kEscape:
      if (const ACL2* frame = DataServiceFrameOf(message)) {
        RouteDataServiceResult(message, frame->Action);
      } else {
        RouteResult(message);
      }
      break;
    case CSTA3V6::kMonitorStart:
      monitors_.OnStartResult(message);
      break;
    case CSTA3V6::kSystemStatus:
      supervision_.OnHeartbeatAnswer();
      break;
    case CSTA3V6::kStartCDRTransmission:
      RouteStartCDRResult(message);
      break;
    case CSTA3V6::kStopCDRTransmission:
      RouteStopCDRResult(message);
      break;
    default:
      RouteResult(message);
      break;
  }
}

// Take removes the record, so a second answer under the same node invoke id finds nothing. If
// client 3 sent request 7 and it went out as 1203, the node's answer 1203 is rewritten to 7 and
// sent to client 3. On false the message is unchanged, and callers go on to search by the node's
// invoke id in it.
bool CProtoService::ReturnToClient(CSTAMsg& message) {
  const std::optional<std::int32_t> invokeId = InvokeIdOf(*message.rOSE);
  if (!invokeId) return false;
  const std::optional<CInvokeConnector> request = pending_.Take(*invokeId);
  if (!request) return false;
  SetInvokeId(*message.rOSE, request->m_oClientInvokeID);
  SendToClient(request->m_iConnection, message);
  return true;
}

bool CProtoService::RouteResult(CSTAMsg& message) {
  if (ReturnToClient(message)) return true;
  // Late answers (after the time-out or the client's end) and answers to the dispatcher's
  // own requests are dropped, but for the node's queue statistics.
  ReportTracerStatus(message);
  return false;
}

// The invoke id is looked up in three places in turn: the forwarded requests, the dispatcher's own
// heartbeat, then the monitors being started. An error to a heartbeat counts as an answer, since
// it too shows that the node is alive.
bool CProtoService::RouteError(CSTAMsg& message) {
  if (message.rOSE->roer_apdu == nullptr) return false;
  if (ReturnToClient(message)) return true;
  NodeTrace("Handle Node Error, without Invoke-ID in List, maybe Heartbeat");
  if (supervision_.IsHeartbeat(static_cast<std::int32_t>(message.rOSE->roer_apdu->invokeID))) {
    supervision_.OnHeartbeatAnswer();
  } else {
    monitors_.FailStart(message);
  }
  return false;
}

// A reject may carry no invoke id. ReturnToClient and FailStart then both leave it alone, and it
// is dropped.
bool CProtoService::RouteReject(CSTAMsg& message) {
  if (message.rOSE->rorj_apdu == nullptr) return false;
  if (ReturnToClient(message)) return true;
  monitors_.FailStart(message);
  return false;
}

void CProtoService::FanOutEvent(CEventFanOut& report) {
  CMonitorConnector* connector = monitors_.FindRunning(report.CrossRef());
  if (connector == nullptr) return;
  CNodeClients::Walk walk(clients_);
  // The count covers every client monitor of the connector, including those skipped below by their
  // filter or for want of a connection.
  report.Share(connector->clientMonitors.size());
  for (const CClientMonitor& monitor : connector->clientMonitors) {
    if (!report.Passes(monitor)) continue;
    CXSocket* client = clients_.Find(monitor.connection);
    if (client == nullptr) continue;
    // Each client gets the report under its own cross reference, not the node's. A failed send is
    // logged with the report's octets, and the loop goes on to the other clients.
    if (!report.SendTo(*client, monitor.crossRefId)) {
      WarnUndecodable(report.Octets().data(), static_cast<std::uint32_t>(report.Octets().size()));
    }
  }
}

bool CProtoService::RouteStartCDRResult(CSTAMsg& message) {
  const auto* result = ResultOf<StartCDRTransmissionResult>(message);
  // Find only looks and leaves the record for ReturnToClient below. The cross reference is kept
  // only while a request still waits for this result, so a late one does not replace the stored
  // value. It is stored before the client gets its answer.
  if (result != nullptr && pending_.Find(message.rOSE->rors_apdu->invokeID) != nullptr) {
    registrations_.SetNodeCdrCrossRef(OctetsOf(result->cdrRrossRefID));
  }
  return ReturnToClient(message);
}

// The order is the reverse of the start: the client is answered first, and the registrations
// change only if a request was waiting. A stop result that comes too late therefore changes
// nothing here.
bool CProtoService::RouteStopCDRResult(CSTAMsg& message) {
  if (!ReturnToClient(message)) return false;
  registrations_.OnCdrStopped();
  return true;
}

bool CProtoService::RouteDataServiceResult(CSTAMsg& message, std::uint32_t action) {
  // The record is taken directly instead of through ReturnToClient, because the registrations need
  // the whole record together with the action. The message is handed on still carrying the node's
  // invoke id.
  const std::optional<CInvokeConnector> request = pending_.Take(message.rOSE->rors_apdu->invokeID);
  if (!request) return false;
  registrations_.OnDataServiceResult(*request, action, message);
  return true;
}

}  // namespace korvane::dispatcher
