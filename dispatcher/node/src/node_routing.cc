// Where the node's remote operations go: answers to the client that asked, under its own
// invoke id; monitor results and event reports to the clients of the shared monitor,
// under their own cross references; call-detail reports and data-path requests to their
// registered clients; the node's own systemStatus and cDRReport answered here.
#include <algorithm>

#include "event_unit.h"
#include "fan_out_unit.h"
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

std::vector<std::uint8_t> OctetsOf(const asn1::AsnOcts& octets) {
  return {octets.Octets(), octets.Octets() + octets.Length()};
}

void SetOctets(asn1::AsnOcts& octets, const std::vector<std::uint8_t>& value) {
  octets.Init(reinterpret_cast<const char*>(value.data()), value.size());
}

// The node's report decoded for the clients that trace: once, for the first of them.
class LazyEventReport {
 public:
  explicit LazyEventReport(std::span<const std::uint8_t> octets) : octets_(octets) {}

  // Null when the report cannot be decoded.
  CSTAEventReportArgument* Event() {
    if (tried_) return event_;
    tried_ = true;
    message_.emplace();
    if (codec::DecodeMessage(*message_, octets_.data(), octets_.size()) &&
        message_->choiceId == CSTAMsg::rOSECid && message_->rOSE != nullptr &&
        message_->rOSE->choiceId == ROSEapdus::roiv_apduCid) {
      event_ = ArgumentOf<CSTAEventReportArgument>(*message_);
    }
    return event_;
  }
  const CSTAMsg& Message() const { return *message_; }
  bool Tried() const { return tried_; }

 private:
  std::span<const std::uint8_t> octets_;
  std::optional<CSTAMsg> message_;
  CSTAEventReportArgument* event_ = nullptr;
  bool tried_ = false;
};

}  // namespace

// --- what the node sends ------------------------------------------------------------------

void CProtoService::OnNodeInvoke(CSTAMsg& message) {
  const ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  switch (static_cast<int>(invoke.operation_value)) {
    case CSTA3V6::kCSTAEventReport:
      RouteEvent(message);
      break;
    case CSTA3V6::kStartDataPath:
      registrations_.RouteStartDataPath(message);
      break;
    case CSTA3V6::kStopDataPath:
      registrations_.RouteStopDataPath(message);
      break;
    case CSTA3V6::kSystemStatus:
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
      if (const std::optional<std::int32_t> crossRef = NodeHeartbeatOf(message)) {
        CheckQueueFill(*crossRef);
      }
      break;
    default:
      break;
  }
}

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

bool CProtoService::RouteReject(CSTAMsg& message) {
  if (message.rOSE->rorj_apdu == nullptr) return false;
  if (ReturnToClient(message)) return true;
  monitors_.FailStart(message);
  return false;
}

bool CProtoService::RouteEvent(CSTAMsg& message) {
  auto* event = ArgumentOf<CSTAEventReportArgument>(message);
  if (event == nullptr) return false;
  CMonitorConnector* connector = monitors_.FindRunning(event->crossRefIdentifier);
  if (connector == nullptr) return false;
  Walk walk(*this);
  // Encoded once when it goes to more than one client; each gets its cross reference.
  CFanOutUnit shared;
  const bool once =
      connector->clientMonitors.size() > 1 && shared.Prepare(message, event->crossRefIdentifier);
  for (const CClientMonitor& monitor : connector->clientMonitors) {
    if (!monitor.Passes(*event)) continue;
    CXSocket* client = FindClient(monitor.connection);
    if (client == nullptr) continue;
    const std::span<const std::uint8_t> unit = once && !client->IsTracing()
                                                   ? shared.For(monitor.crossRefId)
                                                   : std::span<const std::uint8_t>{};
    if (!unit.empty()) {
      client->SendEncoded(unit);
      continue;
    }
    SetOctets(event->crossRefIdentifier, monitor.crossRefId);
    client->SendCsta(message);
  }
  return true;
}

// The node's octets go on under each client's cross reference, never decoded but for a
// client that traces, which sees the report as it did.
bool CProtoService::RouteEventUnit(std::span<const std::uint8_t> octets) {
  CEventUnit unit;
  if (!unit.Read(octets)) return false;
  CMonitorConnector* connector = monitors_.FindRunning(unit.CrossRef());
  if (connector == nullptr) return true;
  const EventFilterBit bit = FilterBitOf(unit.Family(), unit.Alternative());
  CFanOutUnit shared;
  const bool once = shared.Prepare(unit);
  LazyEventReport traced(octets);
  for (const CClientMonitor& monitor : connector->clientMonitors) {
    if (!monitor.Passes(bit)) continue;
    CXSocket* client = FindClient(monitor.connection);
    if (client == nullptr) continue;
    if (client->IsTracing()) {
      const bool firstDecode = !traced.Tried();
      if (CSTAEventReportArgument* event = traced.Event()) {
        SetOctets(event->crossRefIdentifier, monitor.crossRefId);
        client->SendCsta(traced.Message());
      } else if (firstDecode) {
        WarnUndecodable(octets.data(), static_cast<std::uint32_t>(octets.size()));
      }
      continue;
    }
    const std::span<const std::uint8_t> encoded =
        once ? shared.For(monitor.crossRefId) : std::span<const std::uint8_t>{};
    if (!encoded.empty()) {
      client->SendEncoded(encoded);
      continue;
    }
    std::vector<std::uint8_t> own(unit.LengthWith(monitor.crossRefId.size()));
    unit.WriteWith(monitor.crossRefId, own);
    client->SendEncoded(own);
  }
  return true;
}

bool CProtoService::RouteStartCDRResult(CSTAMsg& message) {
  const auto* result = ResultOf<StartCDRTransmissionResult>(message);
  if (result != nullptr && pending_.Find(message.rOSE->rors_apdu->invokeID) != nullptr) {
    registrations_.SetNodeCdrCrossRef(OctetsOf(result->cdrRrossRefID));
  }
  return ReturnToClient(message);
}

bool CProtoService::RouteStopCDRResult(CSTAMsg& message) {
  if (!ReturnToClient(message)) return false;
  registrations_.OnCdrStopped();
  return true;
}

bool CProtoService::RouteDataServiceResult(CSTAMsg& message, std::uint32_t action) {
  const std::optional<CInvokeConnector> request = pending_.Take(message.rOSE->rors_apdu->invokeID);
  if (!request) return false;
  registrations_.OnDataServiceResult(*request, action, message);
  return true;
}

}  // namespace korvane::dispatcher
