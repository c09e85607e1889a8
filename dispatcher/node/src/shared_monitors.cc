// monitorStart, changeMonitorFilter and monitorStop of clients over the node's shared
// monitors: one node monitor per device, one client monitor per client request; the
// node's monitorStart answers.
#include "korvane/dispatcher/shared_monitors.h"

#include <algorithm>
#include <string>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/clock.h"
#include "rose_invoke_id.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;

// Low byte first.
std::vector<std::uint8_t> CrossRefOctets(std::int32_t number) {
  // 300 is 0x012C and becomes the octets 2C 01. Only the low 16 bits are kept, so two numbers that
  // differ only above them would give the same octets.
  return {static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>((number >> 8) & 0xFF)};
}

bool SameOctets(const asn1::AsnOcts& octets, const std::vector<std::uint8_t>& other) {
  // The lengths are compared first, so the octets are not read past their end.
  return octets.Length() == other.size() && std::equal(other.begin(), other.end(), octets.Octets());
}

std::vector<std::uint8_t> OctetsOf(const asn1::AsnOcts& octets) {
  return {octets.Octets(), octets.Octets() + octets.Length()};
}

void SetOctets(asn1::AsnOcts& octets, const std::vector<std::uint8_t>& value) {
  octets.Init(reinterpret_cast<const char*>(value.data()), value.size());
}

std::string KeyOf(const std::vector<std::uint8_t>& octets) {
  // Built from the whole range, so a zero octet does not end the key.
  return std::string(octets.begin(), octets.end());
}

MonitorFilter FilterOf(const MonitorMasks& masks) {
  MonitorFilter filter;
  FillFilter(filter, masks);
  return filter;
}

}  // namespace

std::string CSharedMonitors::DeviceOf(const CSTAMsg& monitorStart) {
  const auto* argument =
      dynamic_cast<const MonitorStartArgument*>(monitorStart.rOSE->roiv_apdu->argument);
  // Each part is tested before the next is read. Anything other than a device object with a
  // dialing number gives an empty text, which Start takes as a monitor not to be shared.
  if (argument == nullptr || argument->monitorObject == nullptr) return {};
  const CSTAObject& object = *argument->monitorObject;
  if (object.choiceId != CSTAObject::deviceObjectCid || object.deviceObject == nullptr) return {};
  const DeviceIDChoice* id = object.deviceObject->deviceIdentifier;
  if (id == nullptr || id->choiceId != DeviceIDChoice::dialingNumberCid ||
      id->dialingNumber == nullptr) {
    return {};
  }
  return std::string(id->dialingNumber->View());
}

// --- a client's requests -----------------------------------------------------------------

void CSharedMonitors::Start(CXSocket& client, CSTAMsg& message) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const std::int32_t clientInvokeId = invoke.invokeID;
  // A refusal has already been answered by AdmitRequest, and nothing has been created yet.
  if (!node_.AdmitRequest(client.ConnectionNumber(), clientInvokeId)) return;
  const auto* argument = dynamic_cast<const MonitorStartArgument*>(invoke.argument);
  const std::string device = DeviceOf(message);

  CClientMonitor monitor;
  // The client is given a cross reference of the dispatcher's own. The node's cross reference
  // belongs to the shared monitor and is swapped in or out wherever a message crosses between the
  // two.
  monitor.crossRefId = CrossRefOctets(GetNextCrossRef());
  monitor.connection = client.ConnectionNumber();
  monitor.clientInvokeId = clientInvokeId;
  monitor.SetMasks(argument != nullptr ? argument->requestedMonitorFilter : nullptr);

  // No device text names no device: such monitors never share.
  auto connector =
      device.empty() ? connectors_.end()
                     : std::find_if(connectors_.begin(), connectors_.end(),
                                    [&](const CMonitorConnector& c) { return c.device == device; });
  // The node's monitor still runs while its stop waits here: the client joins it.
  if (connector != connectors_.end() && connector->waitingStopInvokeId != 0 &&
      !CancelStop(*connector)) {
    // The stop could not be called back, so it no longer waits here and the node's monitor is
    // ending. The old connector is given up and the client starts a new monitor.
    Erase(connector);
    connector = connectors_.end();
  }
  if (connector == connectors_.end()) {
    CMonitorConnector& created = connectors_.emplace_back();
    created.device = device;
    created.Merge(monitor.masks);
    // Marks the starter. OnStartResult passes the node's result only to a monitor with this mark,
    // since joiners are answered on the spot.
    monitor.awaitsNodeResult = true;
    created.clientMonitors.push_back(std::move(monitor));
    created.pendingNodeInvokeId = node_.GetNextInvokeId();
    created.starter = client.ConnectionNumber();
    created.startedAt = platform::TickCount();
    // The count lets AdmitRequest include starts under way, which are not among the forwarded
    // requests. EndStart lowers it again.
    ++startsByConnection_[created.starter];
    // The client's own id is already kept in its client monitor, so the message can take the node
    // invoke id and be sent on.
    invoke.invokeID = created.pendingNodeInvokeId;
    node_.QueueToNode(message, created.starter, NodeUnitKind::kAnswered);
    return;
  }
  // A joiner keeps a monitor whose clients all went while the node started it.
  connector->stopOnceStarted = false;
  const bool widened = connector->Merge(monitor.masks);
  // Copied before the monitor is moved into the list, because the answer below still needs it.
  const std::vector<std::uint8_t> crossRef = monitor.crossRefId;
  connector->clientMonitors.push_back(std::move(monitor));
  // The node is told only when the new client asks for more than the combined filter already lets
  // through. If the start is still under way, the change is put off until the node's result.
  if (widened) SendFilterChange(*connector, client.ConnectionNumber());
  client.SendCsta(units::MonitorStartResult(clientInvokeId, crossRef));
}

// The client's own masks are changed and reported back to it, not the combined ones of the shared
// monitor. The node gets a change only if Recompute reports one.
void CSharedMonitors::ChangeFilter(CXSocket& client, CSTAMsg& message) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const std::int32_t clientInvokeId = invoke.invokeID;
  if (!node_.AdmitRequest(client.ConnectionNumber(), clientInvokeId)) return;
  const auto* argument = dynamic_cast<const ChangeMonitorFilterArgument*>(invoke.argument);
  const auto found = argument != nullptr ? FindClientMonitor(client.ConnectionNumber(),
                                                             argument->crossRefIdentifier)
                                         : std::nullopt;
  if (!found) {
    client.SendCsta(units::UniversalError(clientInvokeId, UniversalFailure::operationCid,
                                          OperationErrors::invalidCrossRefID));
    return;
  }
  // A request without a filter list changes nothing and is answered with the filter in force.
  if (argument->requestedFilterList != nullptr) {
    found->monitor->UpdateMasks(*argument->requestedFilterList);
  }
  client.SendCsta(
      units::ChangeMonitorFilterResult(clientInvokeId, FilterOf(found->monitor->masks)));
  if (found->connector->Recompute()) SendFilterChange(*found->connector, client.ConnectionNumber());
}

// There are three ways to stop. With other clients left, only this one's share goes; with the
// start still under way, the stop is put off; otherwise the client's own request goes to the node.
// In the first two the client is answered here, in the third the node's answer is passed on to it.
void CSharedMonitors::Stop(CXSocket& client, CSTAMsg& message) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const std::int32_t clientInvokeId = invoke.invokeID;
  const std::int32_t connection = client.ConnectionNumber();
  if (!node_.AdmitRequest(connection, clientInvokeId)) return;
  auto* argument = dynamic_cast<MonitorStopArgument*>(invoke.argument);
  const auto found = argument != nullptr ? FindClientMonitor(client.ConnectionNumber(),
                                                             argument->crossRefIdentifier)
                                         : std::nullopt;
  if (!found) {
    client.SendCsta(units::UniversalError(clientInvokeId, UniversalFailure::operationCid,
                                          OperationErrors::invalidCrossRefID));
    return;
  }
  CMonitorConnector& connector = *found->connector;
  if (connector.clientMonitors.size() > 1) {
    client.SendCsta(units::MonitorStopResult(clientInvokeId));
    connector.clientMonitors.erase(found->monitor);
    // Recomputed only after the client has been removed, as otherwise its masks would still count.
    if (connector.Recompute()) SendFilterChange(connector, connection);
    return;
  }
  if (connector.pendingNodeInvokeId != 0) {
    // The node's monitor has no cross reference to stop yet; the stop goes with its result.
    client.SendCsta(units::MonitorStopResult(clientInvokeId));
    connector.clientMonitors.erase(found->monitor);
    StopAtNode(found->connector, connection);
    return;
  }
  // The last client: the node's monitor stops, and the node's answer is the client's.
  TakeBackFilterChange(connector);
  const std::int32_t nodeInvokeId = node_.GetNextInvokeId();
  // Ties the node invoke id to the client's before the message is rewritten, so that the node's
  // answer finds its way back.
  node_.AwaitAnswer(clientInvokeId, nodeInvokeId, connection);
  invoke.invokeID = nodeInvokeId;
  // The client named the cross reference it was given; the node knows only its own.
  SetOctets(argument->crossRefIdentifier, connector.nodeCrossRefId);
  connector.clientMonitors.erase(found->monitor);
  // Only a stop that still waits here keeps its connector, because a new client may yet call it
  // back. When it does not wait, the connector is finished at once.
  if (!node_.QueueToNode(message, connection, NodeUnitKind::kMonitorStop)) {
    Erase(found->connector);
    return;
  }
  connector.stoppedBy = connection;
  // Remembered only for a stop that a client asked for. CancelStop needs it to answer that client
  // if the stop is called back.
  connector.stopAnswerTo = clientInvokeId;
  connector.waitingStopInvokeId = nodeInvokeId;
  byWaitingStop_[nodeInvokeId] = found->connector;
}

// One client may hold several monitors on the same device, so the inner loop goes through them
// all. Erase and StopAtNode may remove the connector, which is why the loop continues from the
// iterator that StopAtNode returns.
void CSharedMonitors::RemoveClient(std::int32_t connection) {
  for (auto connector = connectors_.begin(); connector != connectors_.end();) {
    bool removed = false;
    for (auto monitor = connector->clientMonitors.begin();
         monitor != connector->clientMonitors.end();) {
      if (monitor->connection != connection) {
        ++monitor;
        continue;
      }
      monitor = connector->clientMonitors.erase(monitor);
      removed = true;
      // A monitor left without clients is stopped below, not narrowed first.
      if (!connector->clientMonitors.empty() && connector->Recompute()) {
        SendFilterChange(*connector, connection);
      }
    }
    // The flag matters: a connector whose stop already waits has no clients either, and without
    // the flag it would be stopped a second time.
    if (removed && connector->clientMonitors.empty()) {
      connector = StopAtNode(connector, connection);
    } else {
      ++connector;
    }
  }
}

// --- the node's answers --------------------------------------------------------------------

bool CSharedMonitors::OnStartResult(CSTAMsg& message) {
  // The result is matched by node invoke id to a start under way. From then on the monitor is
  // found by the node's cross reference, under which event reports arrive.
  RORSapduSeq* part = message.rOSE->rors_apdu->rORSapduSeq;
  auto* result =
      part != nullptr ? dynamic_cast<CSTA3V6::MonitorStartResult*>(part->result) : nullptr;
  if (result == nullptr) return false;
  const auto connector = FindStarting(message.rOSE->rors_apdu->invokeID);
  if (connector == connectors_.end()) {
    // A start that timed out: the monitor the node began after all runs for nobody.
    if (FindRunning(result->crossRefIdentifier) == nullptr) {
      // Sent only if no running monitor uses this cross reference, as the stop would otherwise end
      // a monitor that has clients. No client is behind it, hence connection 0.
      node_.QueueToNode(
          units::MonitorStop(node_.GetNextInvokeId(), OctetsOf(result->crossRefIdentifier)), 0,
          NodeUnitKind::kMonitorStop);
    }
    return false;
  }
  connector->nodeCrossRefId = OctetsOf(result->crossRefIdentifier);
  // The cross reference is stored and the start ended before the stop below. With the start still
  // marked as pending, StopAtNode would only put the stop off again.
  EndStart(*connector);
  if (connector->stopOnceStarted) {
    StopAtNode(connector, connector->stoppedBy);
    return true;
  }
  // The first running monitor of a cross reference keeps it.
  byNodeCrossRef_.emplace(KeyOf(connector->nodeCrossRefId), &*connector);
  // The clients that joined meanwhile were answered at once: the result is the starter's.
  for (CClientMonitor& monitor : connector->clientMonitors) {
    if (!monitor.awaitsNodeResult) continue;
    monitor.awaitsNodeResult = false;
    // The starter gets the node's own message, with both the invoke id and the cross reference
    // replaced by the ones meant for it.
    message.rOSE->rors_apdu->invokeID = monitor.clientInvokeId;
    SetOctets(result->crossRefIdentifier, monitor.crossRefId);
    node_.SendToClient(monitor.connection, message);
  }
  // The change put off during the start can go now that the cross reference is known. The starter
  // has its result by then.
  if (connector->filterChangeDeferred) SendFilterChange(*connector, connector->filterChangedBy);
  return true;
}

// Serves errors and rejects alike through InvokeIdOf. An id that belongs to no start under way is
// ignored.
void CSharedMonitors::FailStart(CSTAMsg& message) {
  const std::optional<std::int32_t> nodeInvokeId = InvokeIdOf(*message.rOSE);
  if (!nodeInvokeId) return;
  const auto connector = FindStarting(*nodeInvokeId);
  if (connector == connectors_.end()) return;
  // The joiners were answered at once: each is told its monitor is gone, under its own
  // monitorStart's invoke id, as the starter is.
  for (const CClientMonitor& monitor : connector->clientMonitors) {
    SetInvokeId(*message.rOSE, monitor.clientInvokeId);
    node_.SendToClient(monitor.connection, message);
  }
  Erase(connector);
}

// Once the stop has left, it can no longer be called back, so the connector goes and the next
// client of the device starts a new monitor. The node's answer does not need the connector; it is
// matched by invoke id. An id not in the index is ignored.
void CSharedMonitors::OnStopHanded(std::int32_t nodeInvokeId) {
  const auto found = byWaitingStop_.find(nodeInvokeId);
  if (found == byWaitingStop_.end()) return;
  Erase(found->second);
}

// The dropped units include the waiting stops, so their connectors would otherwise wait for a
// hand-over that never comes. Connectors without a waiting stop are kept.
void CSharedMonitors::OnWaitingUnitsDropped() {
  for (auto connector = connectors_.begin(); connector != connectors_.end();) {
    connector = connector->waitingStopInvokeId != 0 ? Erase(connector) : std::next(connector);
  }
}

std::vector<CInvokeConnector> CSharedMonitors::TakeOverdueStarts(std::uint32_t now,
                                                                 std::uint32_t timeoutMs) {
  std::vector<CInvokeConnector> overdue;
  for (auto connector = connectors_.begin(); connector != connectors_.end();) {
    // With a time-out of 5000, a start that has waited exactly 5000 stays and 5001 is taken, the
    // same bound as in TakeOverdue. The unsigned difference stays right when the tick counter
    // wraps.
    if (connector->pendingNodeInvokeId == 0 || now - connector->startedAt <= timeoutMs) {
      ++connector;
      continue;
    }
    // One record is made for each client of the monitor, joiners included. Each gets the tick of
    // the node's start and not that of its own request.
    for (const CClientMonitor& monitor : connector->clientMonitors) {
      CInvokeConnector& failed = overdue.emplace_back(
          monitor.clientInvokeId, connector->pendingNodeInvokeId, monitor.connection);
      failed.m_dwTickCount = connector->startedAt;
    }
    // One still waiting here never reaches the node.
    node_.TakeBack(connector->starter, connector->pendingNodeInvokeId, NodeUnitKind::kAnswered);
    // Erase also ends the start and lowers the starter's count. If the node answers after all,
    // OnStartResult finds no start and stops that monitor.
    connector = Erase(connector);
  }
  return overdue;
}

std::size_t CSharedMonitors::StartsAwaitedBy(std::int32_t connection) const {
  const auto found = startsByConnection_.find(connection);
  return found != startsByConnection_.end() ? found->second : 0;
}

CMonitorConnector* CSharedMonitors::FindRunning(const asn1::AsnOcts& nodeCrossRef) {
  return FindRunning(std::span<const std::uint8_t>(nodeCrossRef.Octets(), nodeCrossRef.Length()));
}

// Finds only monitors whose start result has arrived, because the index is filled there. Null is
// the normal answer for a monitor already given up.
CMonitorConnector* CSharedMonitors::FindRunning(std::span<const std::uint8_t> nodeCrossRef) {
  const auto found = byNodeCrossRef_.find(
      std::string(reinterpret_cast<const char*>(nodeCrossRef.data()), nodeCrossRef.size()));
  return found != byNodeCrossRef_.end() ? found->second : nullptr;
}

// --- bookkeeping ---------------------------------------------------------------------------

std::int32_t CSharedMonitors::GetNextCrossRef() {
  const std::int32_t crossRef = crossRefCounter_;
  crossRefCounter_ = crossRef >= kMaxCrossRef ? 1 : crossRef + 1;
  return crossRef;
}

// The indexes refer to elements of connectors_, so they must be emptied along with it. Nothing is
// sent to the node or to clients.
void CSharedMonitors::Clear() {
  connectors_.clear();
  byNodeCrossRef_.clear();
  byWaitingStop_.clear();
  startsByConnection_.clear();
}

void CSharedMonitors::ClearKeepingStops() {
  for (auto connector = connectors_.begin(); connector != connectors_.end();) {
    // Kept are the monitors that still owe the node a stop: one put off until the start's result,
    // or one waiting in the queue. Others are erased without a message.
    const bool stopping = connector->stopOnceStarted || connector->waitingStopInvokeId != 0;
    connector = stopping ? std::next(connector) : Erase(connector);
  }
}

void CSharedMonitors::SendFilterChange(CMonitorConnector& connector, std::int32_t connection) {
  if (connector.pendingNodeInvokeId != 0) {
    // Without the node's cross reference the change would name no monitor.
    connector.filterChangeDeferred = true;
    // Several changes put off during one start become a single one, since the combined masks are
    // read only when it is sent. The last client to cause one is remembered as its sender.
    connector.filterChangedBy = connection;
    return;
  }
  connector.filterChangeDeferred = false;
  // The new change carries the complete combined filter, so an older one still waiting is
  // superseded. This must come before filterChangedBy is overwritten below, as the older unit is
  // looked up under the client that caused it.
  TakeBackFilterChange(connector);
  const std::int32_t nodeInvokeId = node_.GetNextInvokeId();
  if (node_.QueueToNode(units::ChangeMonitorFilter(nodeInvokeId, connector.nodeCrossRefId,
                                                   FilterOf(connector.combinedMasks)),
                        connection, NodeUnitKind::kUnanswered)) {
    connector.filterChangedBy = connection;
    // Remembered only while the change waits here, so that a later change or a stop can take it
    // back.
    connector.waitingFilterInvokeId = nodeInvokeId;
  }
}

void CSharedMonitors::TakeBackFilterChange(CMonitorConnector& connector) {
  if (connector.waitingFilterInvokeId == 0) return;
  // None waits once it was handed to the link: then it went before the one to come.
  node_.TakeBack(connector.filterChangedBy, connector.waitingFilterInvokeId,
                 NodeUnitKind::kUnanswered);
  connector.waitingFilterInvokeId = 0;
}

// The connector may be erased here, so callers must go on with the returned iterator, which is the
// next one in every case. It can meet a start not yet sent, a start on its way or a running
// monitor, and only the last gets its stop queued now.
CSharedMonitors::List::iterator CSharedMonitors::StopAtNode(List::iterator connector,
                                                            std::int32_t connection) {
  if (connector->pendingNodeInvokeId != 0) {
    // A monitorStart the node never got needs no stop.
    if (node_.TakeBack(connector->starter, connector->pendingNodeInvokeId,
                       NodeUnitKind::kAnswered)) {
      return Erase(connector);
    }
    // A stop without the node's cross reference would name no monitor, and the node's
    // result would then find nothing: its monitor would run on for nobody.
    connector->stopOnceStarted = true;
    connector->stoppedBy = connection;
    return std::next(connector);
  }
  // A filter the node has not got yet is of no use to a monitor that stops.
  TakeBackFilterChange(*connector);
  const std::int32_t nodeInvokeId = node_.GetNextInvokeId();
  if (!node_.QueueToNode(units::MonitorStop(nodeInvokeId, connector->nodeCrossRefId), connection,
                         NodeUnitKind::kMonitorStop)) {
    // Nothing waits here that could be called back, so the connector has no further use.
    return Erase(connector);
  }
  connector->stoppedBy = connection;
  connector->waitingStopInvokeId = nodeInvokeId;
  byWaitingStop_[nodeInvokeId] = connector;
  return std::next(connector);
}

// Succeeds only while the stop still waits here. On false the connector is unchanged, and the
// caller has to give it up.
bool CSharedMonitors::CancelStop(CMonitorConnector& connector) {
  if (!node_.TakeBack(connector.stoppedBy, connector.waitingStopInvokeId,
                      NodeUnitKind::kMonitorStop)) {
    return false;
  }
  byWaitingStop_.erase(connector.waitingStopInvokeId);
  // The client that stopped it waits for the node's answer, which now never comes.
  if (connector.stopAnswerTo &&
      node_.ForgetAnswer(connector.waitingStopInvokeId, connector.stoppedBy)) {
    // The client gets a positive result although the node's monitor runs on, because its own share
    // was already removed in Stop.
    node_.SendToClient(connector.stoppedBy, units::MonitorStopResult(*connector.stopAnswerTo));
  }
  // With the id back at 0 the connector counts as running again, and the new client can join it.
  connector.waitingStopInvokeId = 0;
  connector.stopAnswerTo.reset();
  return true;
}

void CSharedMonitors::EndStart(CMonitorConnector& connector) {
  // A second call returns here, so the count is lowered only once for each start. Erase can
  // therefore call this for a connector in whatever state.
  if (connector.pendingNodeInvokeId == 0) return;
  connector.pendingNodeInvokeId = 0;
  const auto count = startsByConnection_.find(connector.starter);
  if (count != startsByConnection_.end() && --count->second == 0) startsByConnection_.erase(count);
}

std::optional<CSharedMonitors::Position> CSharedMonitors::FindClientMonitor(
    std::int32_t connection, const asn1::AsnOcts& crossRef) {
  for (auto connector = connectors_.begin(); connector != connectors_.end(); ++connector) {
    for (auto monitor = connector->clientMonitors.begin();
         monitor != connector->clientMonitors.end(); ++monitor) {
      // Both must match, so a client that names another client's cross reference finds nothing.
      if (monitor->connection == connection && SameOctets(crossRef, monitor->crossRefId)) {
        return Position{connector, monitor};
      }
    }
  }
  return std::nullopt;
}

CSharedMonitors::List::iterator CSharedMonitors::FindStarting(std::int32_t nodeInvokeId) {
  return std::find_if(connectors_.begin(), connectors_.end(), [&](const CMonitorConnector& c) {
    // 0 marks connectors with no start under way, so an id of 0 must not match them.
    return nodeInvokeId != 0 && c.pendingNodeInvokeId == nodeInvokeId;
  });
}

CSharedMonitors::List::iterator CSharedMonitors::Erase(List::iterator at) {
  EndStart(*at);
  if (at->waitingStopInvokeId != 0) byWaitingStop_.erase(at->waitingStopInvokeId);
  const auto indexed = byNodeCrossRef_.find(KeyOf(at->nodeCrossRefId));
  // Only the first monitor with a given node cross reference is in the index. The pointer
  // comparison keeps the removal of another one with the same octets from dropping that entry.
  if (indexed != byNodeCrossRef_.end() && indexed->second == &*at) byNodeCrossRef_.erase(indexed);
  // Last, because the lines above still read the connector and compare its address.
  return connectors_.erase(at);
}

}  // namespace korvane::dispatcher
