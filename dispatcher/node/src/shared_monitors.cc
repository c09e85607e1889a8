// monitorStart, changeMonitorFilter and monitorStop of clients over the node's shared
// monitors: one node monitor per device, one client monitor per client request.
#include <algorithm>
#include <string>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;

// The dialling number by which the request names the device; empty when it names none.
std::string DeviceTextOf(const MonitorStartArgument* argument) {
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

// Low byte first.
std::vector<std::uint8_t> CrossRefOctets(std::int32_t number) {
  return {static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>((number >> 8) & 0xFF)};
}

bool SameOctets(const asn1::AsnOcts& octets, const std::vector<std::uint8_t>& other) {
  return octets.Length() == other.size() && std::equal(other.begin(), other.end(), octets.Octets());
}

MonitorFilter FilterOf(const MonitorMasks& masks) {
  MonitorFilter filter;
  FillFilter(filter, masks);
  return filter;
}

}  // namespace

void CProtoService::MonitorStart(CXSocket& client, CSTAMsg& message) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const std::int32_t clientInvokeId = invoke.invokeID;
  const auto* argument = dynamic_cast<const MonitorStartArgument*>(invoke.argument);
  const std::string device = DeviceTextOf(argument);

  if (!client.IsApplicationLogin()) {
    const std::uint32_t address = configdb::IpStringToNumber(client.PeerAddress());
    if (dispatcher_ == nullptr || !dispatcher_->IsTSP1LineDevice(device, address)) {
      client.SendCsta(units::UniversalError(clientInvokeId, UniversalFailure::securityCid,
                                            SecurityErrors::generic));
      LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventLoginRefused,
                      "Attempt to monitor device " + device + " from IP " +
                          configdb::IpNumberToString(address) + " detected");
      return;
    }
  }

  CClientMonitor monitor;
  monitor.crossRefId = CrossRefOctets(GetNextMonitorCrossRef());
  monitor.connection = client.ConnectionNumber();
  monitor.clientInvokeId = clientInvokeId;
  monitor.SetMasks(argument != nullptr ? argument->requestedMonitorFilter : nullptr);

  // No device text names no device: such monitors never share.
  auto connector =
      device.empty() ? sharedMonitors_.end()
                     : std::find_if(sharedMonitors_.begin(), sharedMonitors_.end(),
                                    [&](const CMonitorConnector& c) { return c.device == device; });
  if (connector == sharedMonitors_.end()) {
    CMonitorConnector& created = sharedMonitors_.emplace_back();
    created.device = device;
    created.Merge(monitor.masks);
    monitor.awaitsNodeResult = true;
    created.clientMonitors.push_back(std::move(monitor));
    created.pendingNodeInvokeId = GetNextInvokeId();
    invoke.invokeID = created.pendingNodeInvokeId;
    SendToNode(message);
    return;
  }
  const bool widened = connector->Merge(monitor.masks);
  const std::vector<std::uint8_t> crossRef = monitor.crossRefId;
  connector->clientMonitors.push_back(std::move(monitor));
  if (widened) SendFilterChange(*connector);
  client.SendCsta(units::MonitorStartResult(clientInvokeId, crossRef));
}

void CProtoService::ChangeMonitorFilter(CXSocket& client, CSTAMsg& message) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const std::int32_t clientInvokeId = invoke.invokeID;
  const auto* argument = dynamic_cast<const ChangeMonitorFilterArgument*>(invoke.argument);
  const auto found = argument != nullptr ? FindClientMonitor(client.ConnectionNumber(),
                                                             argument->crossRefIdentifier)
                                         : std::nullopt;
  if (!found) {
    client.SendCsta(units::UniversalError(clientInvokeId, UniversalFailure::operationCid,
                                          OperationErrors::invalidCrossRefID));
    return;
  }
  if (argument->requestedFilterList != nullptr) {
    found->monitor->UpdateMasks(*argument->requestedFilterList);
  }
  client.SendCsta(
      units::ChangeMonitorFilterResult(clientInvokeId, FilterOf(found->monitor->masks)));
  if (found->connector->Recompute()) SendFilterChange(*found->connector);
}

void CProtoService::MonitorStop(CXSocket& client, CSTAMsg& message) {
  ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  const std::int32_t clientInvokeId = invoke.invokeID;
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
    if (connector.Recompute()) SendFilterChange(connector);
    return;
  }
  // The last client: the node's monitor stops, and the node's answer is the client's.
  const std::int32_t nodeInvokeId = GetNextInvokeId();
  pending_.Add(clientInvokeId, nodeInvokeId, client.ConnectionNumber());
  invoke.invokeID = nodeInvokeId;
  argument->crossRefIdentifier.Init(reinterpret_cast<const char*>(connector.nodeCrossRefId.data()),
                                    connector.nodeCrossRefId.size());
  SendToNode(message);
  EraseMonitor(found->connector);
}

void CProtoService::RemoveClientMonitors(std::int32_t connection) {
  for (auto connector = sharedMonitors_.begin(); connector != sharedMonitors_.end();) {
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
        SendFilterChange(*connector);
      }
    }
    if (removed && connector->clientMonitors.empty()) {
      SendToNode(units::MonitorStop(GetNextInvokeId(), connector->nodeCrossRefId));
      connector = EraseMonitor(connector);
    } else {
      ++connector;
    }
  }
}

void CProtoService::SendFilterChange(CMonitorConnector& connector) {
  if (connector.pendingNodeInvokeId != 0) {
    // Without the node's cross reference the change would name no monitor.
    connector.filterChangeDeferred = true;
    return;
  }
  connector.filterChangeDeferred = false;
  SendToNode(units::ChangeMonitorFilter(GetNextInvokeId(), connector.nodeCrossRefId,
                                        FilterOf(connector.combinedMasks)));
}

std::optional<CProtoService::MonitorPosition> CProtoService::FindClientMonitor(
    std::int32_t connection, const asn1::AsnOcts& crossRef) {
  for (auto connector = sharedMonitors_.begin(); connector != sharedMonitors_.end(); ++connector) {
    for (auto monitor = connector->clientMonitors.begin();
         monitor != connector->clientMonitors.end(); ++monitor) {
      if (monitor->connection == connection && SameOctets(crossRef, monitor->crossRefId)) {
        return MonitorPosition{connector, monitor};
      }
    }
  }
  return std::nullopt;
}

}  // namespace korvane::dispatcher
