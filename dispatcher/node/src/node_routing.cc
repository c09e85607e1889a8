// Where the node's remote operations go: answers to the client that asked, under its own
// invoke id; monitor results and event reports to the clients of the shared monitor,
// under their own cross references; call-detail reports and data-path requests to their
// registered clients; the node's own systemStatus and cDRReport answered here.
#include <algorithm>

#include "fan_out_unit.h"
#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/gen/operations.h"
#include "korvane/privdata_items/vendor_private_data.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;
using privdata::ACL2;

// The invoke id of an answer; none for a reject that carries NULL.
std::optional<std::int32_t> InvokeIdOf(const ROSEapdus& rose) {
  switch (rose.choiceId) {
    case ROSEapdus::roiv_apduCid:
      return static_cast<std::int32_t>(rose.roiv_apdu->invokeID);
    case ROSEapdus::rors_apduCid:
      return static_cast<std::int32_t>(rose.rors_apdu->invokeID);
    case ROSEapdus::roer_apduCid:
      return static_cast<std::int32_t>(rose.roer_apdu->invokeID);
    case ROSEapdus::rorj_apduCid: {
      const RORJapduChoice* id = rose.rorj_apdu->invokeID;
      if (id == nullptr || id->choiceId != RORJapduChoice::asnIntCid || id->asnInt == nullptr) {
        return std::nullopt;
      }
      return static_cast<std::int32_t>(*id->asnInt);
    }
  }
  return std::nullopt;
}

void SetInvokeId(ROSEapdus& rose, std::int32_t invokeId) {
  switch (rose.choiceId) {
    case ROSEapdus::roiv_apduCid:
      rose.roiv_apdu->invokeID = invokeId;
      break;
    case ROSEapdus::rors_apduCid:
      rose.rors_apdu->invokeID = invokeId;
      break;
    case ROSEapdus::roer_apduCid:
      rose.roer_apdu->invokeID = invokeId;
      break;
    case ROSEapdus::rorj_apduCid:
      *rose.rorj_apdu->invokeID->asnInt = invokeId;
      break;
  }
}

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

// The application of a node's startDataPath: its PrivTDS element, first in the first
// private-data item.
std::optional<std::int32_t> ApplicationOf(CSTAMsg& message) {
  const auto* argument = ArgumentOf<StartDataPathArgument>(message);
  if (argument == nullptr) return std::nullopt;
  const auto* elements = privdata::FirstVendorElements(argument->extensions);
  if (elements == nullptr) return std::nullopt;
  const auto* first = (*elements)[0];
  const auto* tds =
      first != nullptr ? first->Get<privdata::OfficePrivateDataElement::PrivTDSCid>() : nullptr;
  if (tds == nullptr) return std::nullopt;
  return tds->ApplSubId;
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

}  // namespace

// --- what the node sends ------------------------------------------------------------------

void CProtoService::OnNodeInvoke(CSTAMsg& message) {
  const ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  switch (static_cast<int>(invoke.operation_value)) {
    case CSTA3V6::kCSTAEventReport:
      RouteEvent(message);
      break;
    case CSTA3V6::kStartDataPath:
      RouteStartDataPath(message);
      break;
    case CSTA3V6::kStopDataPath:
      RouteStopDataPath(message);
      break;
    case CSTA3V6::kSystemStatus:
      SendToNode(units::SystemStatusResult(static_cast<std::int32_t>(invoke.invokeID)));
      if (!linkClient_.IsEstablished()) OnNodeEstablished();
      heartbeatCounter_ = 1;
      heartbeatOutstanding_ = false;
      break;
    case CSTA3V6::kCDRReport:
      SendCdrReport(message);
      break;
    case CSTA3V6::kSendData:
      SendToDataPathClients(message);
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
      if (DataServiceFrameOf(message) != nullptr) {
        RouteDataServiceResult(message);
      } else {
        RouteResult(message);
      }
      break;
    case CSTA3V6::kMonitorStart:
      RouteMonitorStartResult(message);
      break;
    case CSTA3V6::kSystemStatus:
      heartbeatOutstanding_ = false;
      heartbeatCounter_ = 1;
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
  if (static_cast<std::int32_t>(message.rOSE->roer_apdu->invokeID) == heartbeatInvokeId_) {
    heartbeatOutstanding_ = false;
    heartbeatCounter_ = 1;
  } else {
    FailMonitorStart(message);
  }
  return false;
}

bool CProtoService::RouteReject(CSTAMsg& message) {
  return message.rOSE->rorj_apdu != nullptr && ReturnToClient(message);
}

std::list<CMonitorConnector>::iterator CProtoService::FindStartingMonitor(
    std::int32_t nodeInvokeId) {
  return std::find_if(sharedMonitors_.begin(), sharedMonitors_.end(),
                      [&](const CMonitorConnector& c) {
                        return nodeInvokeId != 0 && c.pendingNodeInvokeId == nodeInvokeId;
                      });
}

CMonitorConnector* CProtoService::FindRunningMonitor(const asn1::AsnOcts& nodeCrossRef) {
  const auto found = monitorsByNodeCrossRef_.find(
      std::string(reinterpret_cast<const char*>(nodeCrossRef.Octets()), nodeCrossRef.Length()));
  return found != monitorsByNodeCrossRef_.end() ? found->second : nullptr;
}

std::list<CMonitorConnector>::iterator CProtoService::EraseMonitor(
    std::list<CMonitorConnector>::iterator at) {
  const auto indexed = monitorsByNodeCrossRef_.find(
      std::string(at->nodeCrossRefId.begin(), at->nodeCrossRefId.end()));
  if (indexed != monitorsByNodeCrossRef_.end() && indexed->second == &*at) {
    monitorsByNodeCrossRef_.erase(indexed);
  }
  return sharedMonitors_.erase(at);
}

bool CProtoService::RouteMonitorStartResult(CSTAMsg& message) {
  auto* result = ResultOf<CSTA3V6::MonitorStartResult>(message);
  const auto connector = FindStartingMonitor(message.rOSE->rors_apdu->invokeID);
  if (connector == sharedMonitors_.end() || result == nullptr) return false;
  connector->nodeCrossRefId = OctetsOf(result->crossRefIdentifier);
  connector->pendingNodeInvokeId = 0;
  // The first running monitor of a cross reference keeps it.
  monitorsByNodeCrossRef_.emplace(
      std::string(connector->nodeCrossRefId.begin(), connector->nodeCrossRefId.end()), &*connector);
  // The clients that joined meanwhile were answered at once: the result is the starter's.
  for (CClientMonitor& monitor : connector->clientMonitors) {
    if (!monitor.awaitsNodeResult) continue;
    monitor.awaitsNodeResult = false;
    message.rOSE->rors_apdu->invokeID = monitor.clientInvokeId;
    SetOctets(result->crossRefIdentifier, monitor.crossRefId);
    SendToClient(monitor.connection, message);
  }
  if (connector->filterChangeDeferred) SendFilterChange(*connector);
  return true;
}

bool CProtoService::RouteEvent(CSTAMsg& message) {
  auto* event = ArgumentOf<CSTAEventReportArgument>(message);
  if (event == nullptr) return false;
  CMonitorConnector* connector = FindRunningMonitor(event->crossRefIdentifier);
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

void CProtoService::FailMonitorStart(CSTAMsg& message) {
  const auto connector = FindStartingMonitor(message.rOSE->roer_apdu->invokeID);
  if (connector == sharedMonitors_.end()) return;
  // The joiners were answered at once: each is told its monitor is gone, under its own
  // monitorStart's invoke id, as the starter is.
  for (const CClientMonitor& monitor : connector->clientMonitors) {
    message.rOSE->roer_apdu->invokeID = monitor.clientInvokeId;
    SendToClient(monitor.connection, message);
  }
  EraseMonitor(connector);
}

bool CProtoService::RouteStartCDRResult(CSTAMsg& message) {
  const auto* result = ResultOf<StartCDRTransmissionResult>(message);
  if (result != nullptr && pending_.Find(message.rOSE->rors_apdu->invokeID) != nullptr) {
    nodeCdrCrossRef_ = OctetsOf(result->cdrRrossRefID);
  }
  return ReturnToClient(message);
}

bool CProtoService::RouteStopCDRResult(CSTAMsg& message) {
  if (!ReturnToClient(message)) return false;
  cdrClients_.clear();
  return true;
}

bool CProtoService::RouteDataServiceResult(CSTAMsg& message) {
  const std::optional<CInvokeConnector> taken = pending_.Take(message.rOSE->rors_apdu->invokeID);
  if (!taken) return false;
  const CInvokeConnector& request = *taken;
  const std::uint32_t action = DataServiceFrameOf(message)->Action;
  if (action == ACL2::STARTNACK) {
    // The stop is confirmed: the client gets no more data-path requests.
    const auto registration =
        std::find_if(dataServiceClients_.begin(), dataServiceClients_.end(),
                     [&](const CTDSClients& c) { return c.connection == request.m_iConnection; });
    if (registration != dataServiceClients_.end()) dataServiceClients_.erase(registration);
    ACL2 refusal;
    refusal.Application = ACL2::TDS;
    refusal.Action = ACL2::STARTNACK;
    SendToClient(request.m_iConnection, units::AclEscapeResult(request.m_oClientInvokeID, refusal));
    return true;
  }
  if (action == ACL2::STARTACK)
    dataServiceClients_.push_back(CTDSClients{request.m_iConnection, {}, {}});
  message.rOSE->rors_apdu->invokeID = request.m_oClientInvokeID;
  SendToClient(request.m_iConnection, message);
  return true;
}

void CProtoService::RouteStartDataPath(CSTAMsg& message) {
  if (dataServiceClients_.empty()) return;
  const std::optional<std::int32_t> application = ApplicationOf(message);
  CTDSClients::AppInvoke path;
  path.applSubId = application.value_or(0);
  path.nodeInvokeId = message.rOSE->roiv_apdu->invokeID;
  bool matched = false;
  for (CTDSClients& client : dataServiceClients_) {
    const bool serves =
        application &&
        std::any_of(client.identities.begin(), client.identities.end(),
                    [&](const auto& identity) { return identity.applSubId == *application; });
    if (!serves) continue;
    matched = true;
    client.dataPaths.push_back(path);
    SendToClient(client.connection, message);
  }
  if (matched) return;
  // A new application: every data-service client takes it on.
  for (CTDSClients& client : dataServiceClients_) {
    client.dataPaths.push_back(path);
    if (application) client.identities.push_back({*application});
    SendToClient(client.connection, message);
  }
}

void CProtoService::RouteStopDataPath(CSTAMsg& message) {
  const auto* argument = ArgumentOf<StopDataPathArgument>(message);
  std::vector<std::uint8_t> crossRef;
  if (argument != nullptr && argument->ioCrossRefID != nullptr) {
    const IOCrossRefID& id = *argument->ioCrossRefID;
    const asn1::AsnOcts* octets =
        id.choiceId == IOCrossRefID::switchProvidedCid ? id.switchProvided : id.computerProvided;
    if (octets != nullptr) crossRef = OctetsOf(*octets);
  }
  for (CTDSClients& client : dataServiceClients_) {
    const auto path = std::find_if(client.dataPaths.begin(), client.dataPaths.end(),
                                   [&](const auto& p) { return p.ioCrossRefId == crossRef; });
    if (path == client.dataPaths.end()) continue;
    SendToClient(client.connection, message);
    client.dataPaths.erase(path);
  }
}

void CProtoService::SendCdrReport(CSTAMsg& message) {
  for (const CCDRClients& client : cdrClients_) SendToClient(client.connection, message);
  SendToNode(units::CdrReportResult(static_cast<std::int32_t>(message.rOSE->roiv_apdu->invokeID)));
}

void CProtoService::SendHCBitDelete(std::string_view device) {
  SendToNode(units::HostControlledBitDelete(GetNextInvokeId(), device));
}

}  // namespace korvane::dispatcher
