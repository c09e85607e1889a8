// A node as a part sees it (INodeOutlet), recording what the part asks of it: the units
// to the node and to each client (encoded), the pending records, the link steps. While
// `holdQueued` is set, queued units wait (`waiting`) until the test hands them on.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "korvane/dispatcher/node_outlet.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::dispatcher::testing {

class RecordingOutlet final : public INodeOutlet {
 public:
  using Octets = std::vector<std::uint8_t>;
  struct Pending {
    std::int32_t clientInvokeId;
    std::int32_t nodeInvokeId;
    std::int32_t connection;
  };

  bool SendToNode(const CSTA3V6::CSTAMsg& message) override {
    toNode.push_back(pbx_node_sim::EncodeUnit(message));
    return true;
  }
  bool QueueToNode(const CSTA3V6::CSTAMsg& message, std::int32_t connection,
                   NodeUnitKind kind) override {
    queuedBy.push_back(connection);
    if (!holdQueued) return !SendToNode(message);
    waiting.push_back({connection, static_cast<std::int32_t>(message.rOSE->roiv_apdu->invokeID),
                       kind, pbx_node_sim::EncodeUnit(message)});
    return true;
  }
  bool TakeBack(std::int32_t connection, std::int32_t nodeInvokeId, NodeUnitKind kind) override {
    return std::erase_if(waiting, [&](const CNodeRequestQueue::Unit& unit) {
             return unit.connection == connection && unit.nodeInvokeId == nodeInvokeId &&
                    unit.kind == kind;
           }) != 0;
  }
  bool AdmitRequest(std::int32_t connection, std::int32_t clientInvokeId) override {
    if (!refuseRequests) return true;
    refused.emplace_back(connection, clientInvokeId);
    return false;
  }
  bool ForgetAnswer(std::int32_t nodeInvokeId, std::int32_t connection) override {
    return std::erase_if(pending, [&](const Pending& p) {
             return p.nodeInvokeId == nodeInvokeId && p.connection == connection;
           }) != 0;
  }
  // The waiting units go to the node in order; each stop handed is told to `stopHanded`.
  void HandWaiting(const std::function<void(std::int32_t)>& stopHanded) {
    std::vector<CNodeRequestQueue::Unit> units = std::move(waiting);
    waiting.clear();
    for (CNodeRequestQueue::Unit& unit : units) {
      toNode.push_back(std::move(unit.octets));
      if (unit.kind == NodeUnitKind::kMonitorStop) stopHanded(unit.nodeInvokeId);
    }
  }
  bool SendToClient(std::int32_t connection, const CSTA3V6::CSTAMsg& message) override {
    toClients.emplace_back(connection, pbx_node_sim::EncodeUnit(message));
    return true;
  }
  bool ForwardToNode(CSTA3V6::CSTAMsg& message, std::int32_t connection) override {
    forwarded.push_back(connection);
    return SendToNode(message);
  }
  void AwaitAnswer(std::int32_t clientInvokeId, std::int32_t nodeInvokeId,
                   std::int32_t connection) override {
    pending.push_back({clientInvokeId, nodeInvokeId, connection});
  }
  std::int32_t GetNextInvokeId() override { return nextInvokeId++; }
  bool HandAbort(int source) override {
    abortSources.push_back(source);
    if (onHandAbort) onHandAbort();
    return abortHanded;
  }
  void CloseLinkAsTimeout() override { ++closes; }
  void OnHeartbeatTimeout() override { ++heartbeatTimeouts; }

  // The connections that got a unit, in order.
  std::vector<std::int32_t> Recipients() const {
    std::vector<std::int32_t> connections;
    for (const auto& [connection, unit] : toClients) connections.push_back(connection);
    return connections;
  }

  std::vector<Octets> toNode;
  std::vector<std::int32_t> queuedBy;  // the connection each queued unit counted to
  bool holdQueued = false;
  std::vector<CNodeRequestQueue::Unit> waiting;
  bool refuseRequests = false;
  std::vector<std::pair<std::int32_t, std::int32_t>> refused;  // connection, client invoke id
  std::vector<std::pair<std::int32_t, Octets>> toClients;
  std::vector<std::int32_t> forwarded;
  std::vector<Pending> pending;
  std::int32_t nextInvokeId = 1;
  // The abort: handed or not, and what the link does inside the hand.
  std::vector<int> abortSources;
  bool abortHanded = true;
  std::function<void()> onHandAbort;
  int closes = 0;
  int heartbeatTimeouts = 0;
};

}  // namespace korvane::dispatcher::testing
