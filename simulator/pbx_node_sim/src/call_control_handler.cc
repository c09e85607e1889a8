#include "korvane/pbx_node_sim/call_control_handler.h"

#include <algorithm>

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

namespace {

using namespace CSTA3V6;

std::string DialingNumberOf(const DeviceID* device) {
  if (device == nullptr || device->deviceIdentifier == nullptr ||
      device->deviceIdentifier->choiceId != DeviceIDChoice::dialingNumberCid ||
      device->deviceIdentifier->dialingNumber == nullptr) {
    return {};
  }
  return std::string(device->deviceIdentifier->dialingNumber->View());
}

std::vector<std::uint8_t> OctetsOf(const asn1::AsnOcts& octets) {
  return {octets.Octets(), octets.Octets() + octets.Length()};
}

// The cross reference of a monitor request; null when the argument is not of its class.
template <class Argument>
const MonitorCrossRefID* CrossRefOf(const asn1::AsnType* argument) {
  const auto* typed = dynamic_cast<const Argument*>(argument);
  return typed != nullptr ? &typed->crossRefIdentifier : nullptr;
}

// The outside line's access digit: such a number leaves the node through a trunk.
constexpr char kTrunkDigit = '0';

// The connection a call-control request names; null when the argument is not of its class.
const ConnectionID* ConnectionOf(int operation, const asn1::AsnType* argument) {
  switch (operation) {
    case CSTA3V6::kAnswerCall:
      if (const auto* a = dynamic_cast<const AnswerCallArgument*>(argument))
        return a->callToBeAnswered;
      break;
    case CSTA3V6::kClearConnection:
      if (const auto* a = dynamic_cast<const ClearConnectionArgument*>(argument))
        return a->connectionToBeCleared;
      break;
    case CSTA3V6::kHoldCall:
      if (const auto* a = dynamic_cast<const HoldCallArgument*>(argument)) return a->callToBeHeld;
      break;
    case CSTA3V6::kRetrieveCall:
      if (const auto* a = dynamic_cast<const RetrieveCallArgument*>(argument))
        return a->callToBeRetrieved;
      break;
    default:
      break;
  }
  return nullptr;
}

// Call id and device of a connection of the "both" form with a static device.
bool PartsOf(const ConnectionID* connection, std::vector<std::uint8_t>* callId,
             std::string* device) {
  if (connection == nullptr || connection->choiceId != ConnectionID::bothCid ||
      connection->both == nullptr || connection->both->deviceID == nullptr ||
      connection->both->deviceID->choiceId != LocalDeviceID::staticIDCid) {
    return false;
  }
  *callId = OctetsOf(connection->both->callID);
  *device = DialingNumberOf(connection->both->deviceID->staticID);
  return !device->empty();
}

int EventOfRequest(int operation) {
  switch (operation) {
    case CSTA3V6::kAnswerCall:
      return CallControlEvents1::establishedCid;
    case CSTA3V6::kHoldCall:
      return CallControlEvents1::heldCid;
    case CSTA3V6::kRetrieveCall:
      return CallControlEvents1::retrievedCid;
    default:
      return CallControlEvents1::connectionClearedCid;
  }
}

}  // namespace

HandlerFactory CallControlHandler::Factory() {
  return [] { return std::make_unique<CallControlHandler>(); };
}

bool CallControlHandler::OnUnit(PbxLink& link, const codec::CSTAMsg& unit) {
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid || unit.rOSE->roiv_apdu == nullptr) {
    return false;
  }
  const ROIVapdu& invoke = *unit.rOSE->roiv_apdu;
  const std::int32_t invokeId = invoke.invokeID;
  const int operation = invoke.operation_value;
  const MonitorCrossRefID* crossRef = nullptr;
  switch (operation) {
    case CSTA3V6::kMonitorStart:
      StartMonitor(link, invokeId, unit);
      return true;
    case CSTA3V6::kMakeCall:
      PlaceCall(link, invokeId, unit);
      return true;
    case CSTA3V6::kAnswerCall:
    case CSTA3V6::kClearConnection:
    case CSTA3V6::kHoldCall:
    case CSTA3V6::kRetrieveCall:
      ControlCall(link, invokeId, operation, unit);
      return true;
    case CSTA3V6::kSnapshotDevice:
      link.Send(MakeEmptySnapshotResult(invokeId));
      return true;
    case CSTA3V6::kChangeMonitorFilter:
      crossRef = CrossRefOf<ChangeMonitorFilterArgument>(invoke.argument);
      break;
    case CSTA3V6::kMonitorStop:
      crossRef = CrossRefOf<MonitorStopArgument>(invoke.argument);
      break;
    default:
      return false;
  }
  const auto monitor = crossRef != nullptr ? monitors_.find(OctetsOf(*crossRef)) : monitors_.end();
  if (monitor == monitors_.end()) {
    link.Send(MakeGenericError(invokeId));
    return true;
  }
  if (operation == CSTA3V6::kMonitorStop) monitors_.erase(monitor);
  link.Send(MakeNoDataResult(invokeId, operation));
  return true;
}

void CallControlHandler::StartMonitor(PbxLink& link, std::int32_t invokeId,
                                      const codec::CSTAMsg& unit) {
  const auto* argument = dynamic_cast<const MonitorStartArgument*>(unit.rOSE->roiv_apdu->argument);
  if (argument == nullptr || argument->monitorObject == nullptr ||
      argument->monitorObject->choiceId != CSTAObject::deviceObjectCid) {
    link.Send(MakeGenericError(invokeId));
    return;
  }
  const CrossRef crossRef = {static_cast<std::uint8_t>(nextCrossRef_ >> 8),
                             static_cast<std::uint8_t>(nextCrossRef_ & 0xFF)};
  ++nextCrossRef_;
  monitors_[crossRef] = DialingNumberOf(argument->monitorObject->deviceObject);
  link.Send(MakeMonitorStartResult(invokeId, crossRef));
}

void CallControlHandler::PlaceCall(PbxLink& link, std::int32_t invokeId,
                                   const codec::CSTAMsg& unit) {
  const auto* argument = dynamic_cast<const MakeCallArgument*>(unit.rOSE->roiv_apdu->argument);
  if (argument == nullptr) {
    link.Send(MakeGenericError(invokeId));
    return;
  }
  const std::string calling = DialingNumberOf(argument->callingDevice);
  const std::string called = DialingNumberOf(argument->calledDirectoryNumber);
  const std::vector<std::uint8_t> callId = {static_cast<std::uint8_t>(nextCallId_ >> 8),
                                            static_cast<std::uint8_t>(nextCallId_ & 0xFF)};
  ++nextCallId_;
  link.Send(MakeMakeCallResult(invokeId, callId));
  const bool rings = IsWatched(called);
  if (rings || called.starts_with(kTrunkDigit)) {
    Call& call = calls_[callId] = Call{calling, called, {calling, called}};
    for (int event : {CallControlEvents1::serviceInitiatedCid, CallControlEvents1::originatedCid})
      Report(link, calling, event, callId, call, calling);
    for (const std::string& party : call.parties)
      Report(link, party, CallControlEvents1::deliveredCid, callId, call, called);
    if (!rings) Report(link, calling, CallControlEvents1::establishedCid, callId, call, called);
    return;
  }
  for (const auto& [crossRef, device] : monitors_) {
    if (device != calling) continue;
    for (int event :
         {CallControlEvents1::originatedCid, CallControlEvents1::deliveredCid,
          CallControlEvents1::establishedCid, CallControlEvents1::connectionClearedCid}) {
      link.Send(MakeCallEvent(link.NextInvokeId(), crossRef, event, callId, calling, called));
    }
  }
}

void CallControlHandler::ControlCall(PbxLink& link, std::int32_t invokeId, int operation,
                                     const codec::CSTAMsg& unit) {
  CallId callId;
  std::string device;
  const ConnectionID* connection = ConnectionOf(operation, unit.rOSE->roiv_apdu->argument);
  auto call = PartsOf(connection, &callId, &device) ? calls_.find(callId) : calls_.end();
  if (call == calls_.end() || std::find(call->second.parties.begin(), call->second.parties.end(),
                                        device) == call->second.parties.end()) {
    link.Send(MakeGenericError(invokeId));
    return;
  }
  link.Send(MakeNoDataResult(invokeId, operation));
  std::vector<std::string>& parties = call->second.parties;
  for (const std::string& party : parties)
    Report(link, party, EventOfRequest(operation), callId, call->second, device);
  if (operation != CSTA3V6::kClearConnection) return;
  std::erase(parties, device);
  if (std::none_of(parties.begin(), parties.end(),
                   [this](const std::string& party) { return IsWatched(party); })) {
    calls_.erase(call);
  }
}

bool CallControlHandler::IsWatched(const std::string& device) const {
  return std::any_of(monitors_.begin(), monitors_.end(),
                     [&](const auto& monitor) { return monitor.second == device; });
}

void CallControlHandler::Report(PbxLink& link, const std::string& to, int event,
                                const CallId& callId, const Call& call, const std::string& device) {
  const ConnectionEventFields fields{callId, device, call.calling, call.called};
  for (const auto& [crossRef, watched] : monitors_) {
    if (watched == to) link.Send(MakeConnectionEvent(link.NextInvokeId(), crossRef, event, fields));
  }
}

}  // namespace korvane::pbx_node_sim
