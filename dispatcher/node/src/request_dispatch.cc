// CProtoService, of node_object.h: "client requests" (OnClientRequest, ForwardToNode,
// AdmitRequest) and the private "Client requests".
// The remote operations of a logged-in client: answered here, served by the shared
// monitors, or forwarded to the node under a node invoke id.
#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/event_log.h"
#include "korvane/privdata_items/vendor_private_data.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;
using privdata::ACL2;
using privdata::AMHOST;
using privdata::MAINT;

// Vendor private data the node must not see in a deflectCall.
constexpr std::uint8_t kDeflectPrivateDataStart = 0xB5;

// Only items whose raw content starts with the marker octet are changed. They get an empty content
// but stay in the list, and other vendor items pass to the node as they came.
void EmptyDeflectPrivateData(DeflectCallArgument& argument) {
  if (argument.extensions == nullptr || argument.extensions->privateData == nullptr) return;
  for (CSTAPrivateData& item : *argument.extensions->privateData) {
    privdata::OfficePrivateData* content = privdata::VendorPrivateDataOf(&item);
    if (content == nullptr) continue;
    const auto raw = content->RawOctets();
    if (!raw.empty() && raw[0] == kDeflectPrivateDataStart)
      *content = privdata::OfficePrivateData();
  }
}

}  // namespace

// The choice and its pointer are both tested here, which is why the two handlers use roiv_apdu and
// rors_apdu without testing them again.
void CProtoService::OnClientRequest(CXSocket& client, CSTAMsg& message) {
  const ROSEapdus& rose = *message.rOSE;
  if (rose.choiceId == ROSEapdus::roiv_apduCid && rose.roiv_apdu != nullptr) {
    OnClientInvoke(client, message);
  } else if (rose.choiceId == ROSEapdus::rors_apduCid && rose.rors_apdu != nullptr) {
    OnClientResult(client, message);
  }
  // A client's errors and rejects answer nothing the dispatcher sent: dropped.
}

void CProtoService::OnClientInvoke(CXSocket& client, CSTAMsg& message) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const std::int32_t invokeId = invoke.invokeID;
  // Each case either answers the client, hands the request to the monitors or registrations, or
  // forwards it. Nothing follows the switch, so a new case must see to the answer itself.
  switch (static_cast<int>(invoke.operation_value)) {
    case CSTA3V6::kEscape:
      OnClientEscape(client, message);
      return;
    case CSTA3V6::kMonitorStart:
      // When MayMonitor refuses, it has already sent the client its error.
      if (MayMonitor(client, message)) monitors_.Start(client, message);
      return;
    case CSTA3V6::kChangeMonitorFilter:
      monitors_.ChangeFilter(client, message);
      return;
    case CSTA3V6::kMonitorStop:
      monitors_.Stop(client, message);
      return;
    case CSTA3V6::kStartDataPath:
      client.SendCsta(units::UniversalError(invokeId, UniversalFailure::operationCid,
                                            OperationErrors::serviceNotSupported));
      return;
    case CSTA3V6::kSystemStatus:
      // Answered without asking the node or looking at the link, and without using up a node
      // invoke id.
      client.SendCsta(units::SystemStatusResult(invokeId));
      return;
    case CSTA3V6::kDeflectCall:
      if (auto* argument = dynamic_cast<DeflectCallArgument*>(invoke.argument)) {
        EmptyDeflectPrivateData(*argument);
      }
      ForwardToNode(message, client.ConnectionNumber());
      return;
    case CSTA3V6::kStopDataPath:
      registrations_.ClientStopDataPath(client, message);
      return;
    case CSTA3V6::kStartCDRTransmission:
      registrations_.StartCdr(client, message);
      return;
    case CSTA3V6::kStopCDRTransmission:
      registrations_.StopCdr(client.ConnectionNumber(), message);
      return;
    default:
      ForwardToNode(message, client.ConnectionNumber());
      return;
  }
}

void CProtoService::OnClientEscape(CXSocket& client, CSTAMsg& message) {
  auto* argument = dynamic_cast<EscapeArgument*>(message.rOSE->roiv_apdu->argument);
  privdata::OfficePrivateData* content =
      argument != nullptr ? privdata::VendorPrivateDataOf(argument->privateData) : nullptr;
  ACL2* frame = privdata::AclFrameOf(content);
  if (frame == nullptr) {
    NodeTrace(" Escape without ACL frame dropped");
    return;
  }
  // The decoder gives every MAINT and AMHOST frame a payload object; the octets tell
  // whether the client sent one.
  const bool payloadSent = content->RawOctets().size() > ACL2::kHeaderLength;
  // In this switch a break leads to the ForwardToNode at the end, while a return means that the
  // node never sees the escape.
  switch (frame->Application) {
    case ACL2::MAINTApplication: {
      // MAINT frames with another action are the node's business and are forwarded, as is a
      // loop-back message below.
      if (frame->Action != ACL2::AINFO) break;
      const MAINT* maint = payloadSent ? frame->PayloadAs<MAINT>() : nullptr;
      const std::int32_t invokeId = message.rOSE->roiv_apdu->invokeID;
      if (maint != nullptr && maint->MessageType == MAINT::LoopBackMessage) break;
      if (maint != nullptr && maint->MessageType == MAINT::SwitchHeartbeatOn) {
        registrations_.SwitchHeartbeatOn(client, invokeId, *maint);
      } else if (maint != nullptr && maint->MessageType == MAINT::SwitchHeartbeatOff) {
        registrations_.SwitchHeartbeatOff(client, invokeId, *maint);
      } else {
        // A node heartbeat from a client and unknown types are nobody's business.
        NodeTrace(" MAINT escape of a client dropped");
      }
      return;
    }
    case ACL2::TDS:
      // Only start and stop of a data service are handled by the registrations. Other TDS actions
      // go to the node like any request.
      if (frame->Action == ACL2::START) return registrations_.StartDataService(client, message);
      if (frame->Action == ACL2::STOP) return registrations_.StopDataService(client, message);
      break;
    case ACL2::AMHOSTApplication: {
      AMHOST* amhost = frame->PayloadAs<AMHOST>();
      if (amhost == nullptr || !payloadSent) {
        NodeTrace(" AMHOST escape without payload dropped");
        return;
      }
      // The registrations look at the payload first, and the escape then goes on to the node all
      // the same.
      registrations_.InspectAmhost(*amhost, client.ConnectionNumber());
      break;
    }
    default:
      break;
  }
  ForwardToNode(message, client.ConnectionNumber());
}

void CProtoService::OnClientResult(CXSocket& client, CSTAMsg& message) {
  RORSapdu& result = *message.rOSE->rors_apdu;
  // A result without a sequence names no operation and cannot be assigned to anything, so it is
  // ignored.
  if (result.rORSapduSeq == nullptr) return;
  switch (static_cast<int>(result.rORSapduSeq->operation_value)) {
    case CSTA3V6::kSystemStatus: {
      // Only the client's own record: another client's pending request stays.
      pending_.TakeOwn(result.invokeID, client.ConnectionNumber());
      // Set whether or not a record was found: the client has shown that it is alive even if its
      // poll had already timed out.
      client.pollAnswered_ = true;
      return;
    }
    case CSTA3V6::kCDRReport:
      // Passed on as it came, with the invoke id the client put in it; no record is looked up.
      SendToNode(message);
      return;
    case CSTA3V6::kStartDataPath:
      registrations_.ClientStartDataPathResult(client, message);
      return;
    default:
      return;
  }
}

// An application login may monitor whatever it names. Other clients may monitor only a device that
// the dispatcher knows as a line of their own IP address, so without a dispatcher they are
// refused. The refusal is answered and logged here, and the caller just stops.
bool CProtoService::MayMonitor(CXSocket& client, const CSTAMsg& monitorStart) {
  if (client.IsApplicationLogin()) return true;
  const std::string device = CSharedMonitors::DeviceOf(monitorStart);
  const std::uint32_t address = configdb::IpStringToNumber(client.PeerAddress());
  if (dispatcher_ != nullptr && dispatcher_->IsTSP1LineDevice(device, address)) return true;
  client.SendCsta(
      units::UniversalError(static_cast<std::int32_t>(monitorStart.rOSE->roiv_apdu->invokeID),
                            UniversalFailure::securityCid, SecurityErrors::generic));
  LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventLoginRefused,
                  "Attempt to monitor device " + device + " from IP " +
                      configdb::IpNumberToString(address) + " detected");
  return false;
}

// Three counts are added because a request waits in only one of these places: forwarded requests
// in pending_, monitor starts with the shared monitors, the rest in clientRequests_. With a limit
// of 10, a client with 9 under way is admitted and one with 10 is refused. On false the error has
// been sent, so the caller must not answer again.
bool CProtoService::AdmitRequest(std::int32_t connection, std::int32_t clientInvokeId) {
  const std::size_t onTheirWay = pending_.CountOf(connection) +
                                 monitors_.StartsAwaitedBy(connection) +
                                 clientRequests_.UnansweredCountOf(connection);
  if (onTheirWay < settings_.maxPendingPerClient) return true;
  // A burst of one client must not fill the node link for everyone.
  SendToClient(connection, units::UniversalError(clientInvokeId,
                                                 UniversalFailure::systemResourceAvailabilityCid,
                                                 SystemResourceAvailabilityErrors::resourceBusy));
  return false;
}

// Admission comes first, so a refused request uses up no node invoke id and leaves no record. True
// means the request was admitted and recorded.
bool CProtoService::ForwardToNode(CSTAMsg& message, std::int32_t connection) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  if (!AdmitRequest(connection, static_cast<std::int32_t>(invoke.invokeID))) return false;
  const std::int32_t nodeInvokeId = GetNextInvokeId();
  // The client's invoke id has to be saved before the next line overwrites it, and the record must
  // exist before the request is queued. Request 7 sent out as 1203 is then found again by
  // ReturnToClient when answer 1203 arrives.
  pending_.Add(static_cast<std::int32_t>(invoke.invokeID), nodeInvokeId, connection);
  invoke.invokeID = nodeInvokeId;
  QueueToNode(message, connection, NodeUnitKind::kAnswered);
  return true;
}

}  // namespace korvane::dispatcher
