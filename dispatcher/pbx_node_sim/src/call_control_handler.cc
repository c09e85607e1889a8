/*
 * Answers the monitor and call requests of one link out of a map of monitors and two counters.
 * OnUnit sorts an invoke by its operation: monitorStart and makeCall go to StartMonitor and
 * PlaceCall, while changeMonitorFilter and monitorStop are looked up in the map and answered in
 * place. PlaceCall walks the map that StartMonitor fills, so a monitor started after a makeCall
 * sees nothing of that call. Any other unit returns false with nothing sent.
 */
#include "korvane/pbx_node_sim/call_control_handler.h"

#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

namespace {

using namespace CSTA3V6;

// Empty for a missing device or an identifier of another form, so callers need no null checks.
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
  // The cast gives null for a missing argument as well as for one of another class. The result
  // points into the unit and is valid only as long as that is.
  const auto* typed = dynamic_cast<const Argument*>(argument);
  return typed != nullptr ? &typed->crossRefIdentifier : nullptr;
}

}  // namespace

HandlerFactory CallControlHandler::Factory() {
  return [] { return std::make_unique<CallControlHandler>(); };
}

bool CallControlHandler::OnUnit(PbxLink& link, const codec::CSTAMsg& unit) {
  // StartMonitor and PlaceCall follow rOSE and roiv_apdu unchecked and rely on this test.
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid || unit.rOSE->roiv_apdu == nullptr) {
    return false;
  }
  const ROIVapdu& invoke = *unit.rOSE->roiv_apdu;
  const std::int32_t invokeId = invoke.invokeID;
  const int operation = invoke.operation_value;
  const MonitorCrossRefID* crossRef = nullptr;
  switch (operation) {
    case kMonitorStartOperation:
      StartMonitor(link, invokeId, unit);
      return true;
    case kMakeCallOperation:
      PlaceCall(link, invokeId, unit);
      return true;
    case kChangeMonitorFilterOperation:
      crossRef = CrossRefOf<ChangeMonitorFilterArgument>(invoke.argument);
      break;
    case kMonitorStopOperation:
      crossRef = CrossRefOf<MonitorStopArgument>(invoke.argument);
      break;
    default:
      return false;
  }
  // A null reference becomes end(), so a bad argument and an unknown monitor share the error
  // answer below.
  const auto monitor = crossRef != nullptr ? monitors_.find(OctetsOf(*crossRef)) : monitors_.end();
  if (monitor == monitors_.end()) {
    link.Send(MakeGenericError(invokeId));
    return true;
  }
  if (operation == kMonitorStopOperation) monitors_.erase(monitor);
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
  // High octet first: 0x0100 gives 01 00, the next 01 01. The map therefore keeps monitors in
  // starting order until the counter wraps.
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
  // The result goes out before the events, so the client knows the call id when they arrive.
  link.Send(MakeMakeCallResult(invokeId, callId));
  for (const auto& [crossRef, device] : monitors_) {
    // Only the calling side is compared; the called number merely travels in the events. Two
    // monitors on the calling device get four events each, eight in all.
    if (device != calling) continue;
    for (int event :
         {CallControlEvents1::originatedCid, CallControlEvents1::deliveredCid,
          CallControlEvents1::establishedCid, CallControlEvents1::connectionClearedCid}) {
      link.Send(MakeCallEvent(link.NextInvokeId(), crossRef, event, callId, calling, called));
    }
  }
}

}  // namespace korvane::pbx_node_sim
