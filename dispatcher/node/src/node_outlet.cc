// CProtoService::Outlet, of node_object.h: INodeOutlet.
// The node as its parts see it: each call goes to the node's own.
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

// As in the node, false means a failed encoding, not a link that is down.
bool CProtoService::Outlet::SendToNode(const CSTA3V6::CSTAMsg& message) {
  return node_.SendToNode(message);
}

bool CProtoService::Outlet::QueueToNode(const CSTA3V6::CSTAMsg& message, std::int32_t connection,
                                        NodeUnitKind kind) {
  return node_.QueueToNode(message, connection, kind);
}

// This works only while the unit is still held. False means it has gone to the link or was never
// held, so the node may already have it.
bool CProtoService::Outlet::TakeBack(std::int32_t connection, std::int32_t nodeInvokeId,
                                     NodeUnitKind kind) {
  return node_.clientRequests_.TakeBack(connection, nodeInvokeId, kind);
}

bool CProtoService::Outlet::AdmitRequest(std::int32_t connection, std::int32_t clientInvokeId) {
  return node_.AdmitRequest(connection, clientInvokeId);
}

bool CProtoService::Outlet::ForgetAnswer(std::int32_t nodeInvokeId, std::int32_t connection) {
  return node_.pending_.TakeOwn(nodeInvokeId, connection);
}

bool CProtoService::Outlet::SendToClient(std::int32_t connection, const CSTA3V6::CSTAMsg& message) {
  return node_.SendToClient(connection, message);
}

bool CProtoService::Outlet::ForwardToNode(CSTA3V6::CSTAMsg& message, std::int32_t connection) {
  return node_.ForwardToNode(message, connection);
}

// The client's invoke id comes before the node's; both have the same type, so the compiler would
// not notice a swap.
void CProtoService::Outlet::AwaitAnswer(std::int32_t clientInvokeId, std::int32_t nodeInvokeId,
                                        std::int32_t connection) {
  node_.pending_.Add(clientInvokeId, nodeInvokeId, connection);
}

std::int32_t CProtoService::Outlet::GetNextInvokeId() { return node_.GetNextInvokeId(); }

bool CProtoService::Outlet::HandAbort(int source) {
  // Unlike SendToNode, this is true only if the link took the abort. The request id brings the
  // completion back through OnNodeSent to OnAbortWritten.
  return node_.Transmit(codec::units::Abort(source), kAbortRequestId) == Transmission::kHanded;
}

void CProtoService::Outlet::CloseLinkAsTimeout() { node_.CloseLinkAsTimeout(); }

// The loss is handled directly, without closing the link here. Whether the clients are
// disconnected depends on OnNodeLinkLost: during a series of attempts they stay.
void CProtoService::Outlet::OnHeartbeatTimeout() {
  LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventHeartbeatTimeout,
                  "HeartbeatTimeout");
  node_.NodeTrace("HeartbeatTimeout");
  node_.OnNodeLinkLost();
}

}  // namespace korvane::dispatcher
