/*
 * Builds CSTA messages from a few plain values. Most builders allocate an argument or result, fill
 * it and hand the pointer to Invoke or Result together with the operation code, not touching it
 * afterwards; UniversalError fills the message's error branch directly. The private-data requests
 * first compose an ACL2 frame, which AclEscape wraps through AclPrivateData before making the
 * invoke. HeartbeatFrame stops at the bare frame and leaves the wrapping to its caller. The
 * builders share no mutable state, and need no order of calls between them.
 */
#include "korvane/codec_units/csta_units.h"

#include <memory>

#include "korvane/asn1/asn_oid.h"
#include "korvane/codec/link_units.h"
#include "korvane/gen/operations.h"

namespace korvane::codec::units {

using namespace CSTA3V6;

namespace {

// Init takes characters, hence the cast; the length travels with the pointer, so the octets need
// no terminator.
MonitorCrossRefID CrossRef(std::span<const std::uint8_t> octets) {
  MonitorCrossRefID crossRef;
  crossRef.Init(reinterpret_cast<const char*>(octets.data()), octets.size());
  return crossRef;
}

}  // namespace

// The error value and the parameter's class belong together: 1 announces a UniversalFailure. The
// family picks both the alternative and the enumeration that value is cast to, so 2 with
// securityCid becomes SecurityErrors(2). The cast checks nothing; the caller must pass a number of
// that family's enumeration.
CSTAMsg UniversalError(std::int32_t invokeId, UniversalFailure::ChoiceIdEnum family, int value) {
  CSTAMsg unit;
  ROERapdu& error = unit.mutable_rOSE().mutable_roer_apdu();
  error.invokeID = invokeId;
  error.error_value = kUniversalFailureErrorValue;
  auto* failure = new UniversalFailure;
  // The unit holds the parameter from here on; the switch fills it through the local pointer.
  error.parameter = failure;
  switch (family) {
    case UniversalFailure::operationCid:
      failure->set_operation(OperationErrors(value));
      break;
    case UniversalFailure::securityCid:
      failure->set_security(SecurityErrors(value));
      break;
    case UniversalFailure::stateIncompatibilityCid:
      failure->set_stateIncompatibility(StateIncompatibilityErrors(value));
      break;
    case UniversalFailure::systemResourceAvailabilityCid:
      failure->set_systemResourceAvailability(SystemResourceAvailabilityErrors(value));
      break;
    case UniversalFailure::subscribedResourceAvailabilityCid:
      failure->set_subscribedResourceAvailability(SubscribedResourceAvailabilityErrors(value));
      break;
    case UniversalFailure::performanceManagementCid:
      failure->set_performanceManagement(PerformanceManagementErrors(value));
      break;
    case UniversalFailure::privateDataCid:
      failure->set_privateData(PrivateDataInfoErrors(value));
      break;
    case UniversalFailure::unspecifiedCid:
      // This alternative takes no number, so value is ignored; the call is made only to select it.
      failure->mutable_unspecified();
      break;
  }
  return unit;
}

CSTAMsg MonitorStartResult(std::int32_t invokeId, std::span<const std::uint8_t> crossRef) {
  // The qualifier is needed: inside this namespace the bare name finds the function, not the
  // result type. The other results that share a builder's name are written the same way.
  auto* result = new CSTA3V6::MonitorStartResult;
  result->crossRefIdentifier = CrossRef(crossRef);
  return Result(invokeId, CSTA3V6::kMonitorStart, result);
}

CSTAMsg ChangeMonitorFilterResult(std::int32_t invokeId, const MonitorFilter& filter) {
  auto* result = new CSTA3V6::ChangeMonitorFilterResult;
  result->set_actualFilterList(filter);
  return Result(invokeId, CSTA3V6::kChangeMonitorFilter, result);
}

CSTAMsg ChangeMonitorFilter(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                            const MonitorFilter& filter) {
  auto* argument = new ChangeMonitorFilterArgument;
  // Identifies the existing monitor whose filter is to change; the invoke id only numbers this
  // request.
  argument->crossRefIdentifier = CrossRef(crossRef);
  argument->set_requestedFilterList(filter);
  return Invoke(invokeId, CSTA3V6::kChangeMonitorFilter, argument);
}

CSTAMsg MonitorStop(std::int32_t invokeId, std::span<const std::uint8_t> crossRef) {
  auto* argument = new MonitorStopArgument;
  argument->crossRefIdentifier = CrossRef(crossRef);
  return Invoke(invokeId, CSTA3V6::kMonitorStop, argument);
}

CSTAMsg CdrReportResult(std::int32_t invokeId) {
  auto* result = new CDRReportResult;
  // Called for its effect of choosing noData; the returned member needs no value.
  result->mutable_noData();
  return Result(invokeId, CSTA3V6::kCDRReport, result);
}

CSTAMsg MonitorStopResult(std::int32_t invokeId) {
  auto* result = new CSTA3V6::MonitorStopResult;
  result->mutable_noData();
  return Result(invokeId, CSTA3V6::kMonitorStop, result);
}

// The caller receives ownership of the returned object. Until release, the unique_ptr frees it if
// filling it throws.
CSTAPrivateData* AclPrivateData(privdata::ACL2 frame) {
  auto data = std::make_unique<CSTAPrivateData>();
  PrivateDataChoiceSeq& vendor = data->mutable_private1().mutable_comPrivateData();
  vendor.manufacturer = asn1::PrivateDataManufacturerOid;
  // The choice id and the frame are separate fields, so both must be set and must agree.
  vendor.pnPrivateData.choiceId = privdata::OfficePrivateData::ACLCid;
  vendor.pnPrivateData.aclFrame = std::move(frame);
  return data.release();
}

CSTAMsg AclEscape(std::int32_t invokeId, privdata::ACL2 frame) {
  auto* argument = new EscapeArgument;
  argument->set_allocated_privateData(AclPrivateData(std::move(frame)));
  return Invoke(invokeId, CSTA3V6::kEscape, argument);
}

CSTAMsg AclEscapeResult(std::int32_t invokeId, privdata::ACL2 frame) {
  auto* result = new EscapeResult;
  // The extensions list receives a copy by assignment, unlike the pointer handed over in
  // AclEscape, so this temporary must be freed here; the unique_ptr does that on return.
  const std::unique_ptr<CSTAPrivateData> item(AclPrivateData(std::move(frame)));
  *result->mutable_extensions().mutable_privateData().Append() = *item;
  return Result(invokeId, CSTA3V6::kEscape, result);
}

CSTAMsg HostControlledBitDelete(std::int32_t invokeId, std::string_view device) {
  constexpr std::uint32_t kGroupDefinition = 6, kChange = 1, kRegister = 1;
  constexpr std::uint32_t kDeviceIdCode = 211, kFeaturesCode = 230;
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::AMHOSTApplication;
  frame.Action = privdata::ACL2::AINFO;
  // The application number and the payload type are set independently. Changing one without the
  // other would label the frame as something it does not hold.
  auto& amhost = frame.payload.emplace<privdata::AMHOST>();
  amhost.NounNr = kGroupDefinition;
  amhost.VerbNr = kChange;
  amhost.MessageType = kRegister;
  privdata::AMHOST_Element* id = amhost.Elements.Append();
  id->code = kDeviceIdCode;
  // The kind is looked up by element code, so the table must reach at least index 230 for the two
  // codes used here.
  id->kind = privdata::AmhostElementKinds[kDeviceIdCode];
  id->octets.assign(device.begin(), device.end());
  // The first element is complete before this second Append, so its pointer is not needed once the
  // list grows.
  privdata::AMHOST_Element* features = amhost.Elements.Append();
  features->code = kFeaturesCode;
  features->kind = privdata::AmhostElementKinds[kFeaturesCode];
  features->value = 0;
  return AclEscape(invokeId, std::move(frame));
}

CSTAMsg UnrecognisedApduReject() {
  return codec::GeneralProblemReject(GeneralProblem::unrecognisedAPDU);
}

CSTAMsg SystemStatusInvoke(std::int32_t invokeId) {
  auto* argument = new SystemStatusArg;
  argument->systemStatus = SystemStatus::normal;
  return Invoke(invokeId, CSTA3V6::kSystemStatus, argument);
}

// The request is named twice, in the frame's Action and in the action inside the SysTRACE payload.
// Both have to name the same request, here and in QueueStatusReset.
CSTAMsg QueueStatusRequest(std::int32_t invokeId) {
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::SysTRACEApplication;
  frame.Action = privdata::ACL2::QUEUE_STATUS;
  frame.payload.emplace<privdata::SysTRACE>().action = privdata::SysTRACE::QueueStatus;
  return AclEscape(invokeId, std::move(frame));
}

CSTAMsg QueueStatusReset(std::int32_t invokeId) {
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::SysTRACEApplication;
  frame.Action = privdata::ACL2::RESET_QUEUE;
  frame.payload.emplace<privdata::SysTRACE>().action = privdata::SysTRACE::ResetQueue;
  return AclEscape(invokeId, std::move(frame));
}

// The time comes from the caller; no clock is read here.
privdata::ACL2 HeartbeatFrame(std::int32_t crossRef, const platform::SystemTime& local) {
  constexpr int kCentury = 2000;
  // For example, 2024 gives 24, while 1999 is 0x7CF and gives its low byte, 207.
  const int year = local.wYear > kCentury ? local.wYear - kCentury : local.wYear & 0xFF;
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::MAINTApplication;
  frame.Action = privdata::ACL2::AINFO;
  auto& maint = frame.payload.emplace<privdata::MAINT>();
  maint.MessageType = privdata::MAINT::HeartbeatMessage;
  maint.CrossRef = crossRef;
  // The order is day, month, year: 5 March 2024 becomes 5, 3, 24. The wider calendar fields are
  // narrowed to one octet each.
  maint.Date = {{static_cast<std::uint8_t>(local.wDay), static_cast<std::uint8_t>(local.wMonth),
                 static_cast<std::uint8_t>(year)}};
  maint.Time = {{static_cast<std::uint8_t>(local.wHour), static_cast<std::uint8_t>(local.wMinute),
                 static_cast<std::uint8_t>(local.wSecond)}};
  return frame;
}

}  // namespace korvane::codec::units
