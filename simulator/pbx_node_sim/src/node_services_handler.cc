/*
 * Answers the invokes for node services: escapes that carry an ACL frame, and the start and stop
 * of CDR transmission. OnUnit chooses by operation value, AclFrameOf finds the frame inside the
 * escape's nested private data, and AnswerEscape builds the reply from the frame's application and
 * action. The handler keeps no state between units. A false from OnUnit lets the link session
 * offer the unit to the next handler.
 */
#include "korvane/pbx_node_sim/node_services_handler.h"

#include "korvane/codec_units/csta_units.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

namespace {

using namespace CSTA3V6;
using privdata::ACL2;
namespace units = codec::units;

// Walks down the nested choices and gives null as soon as one level is absent or of another kind;
// a null argument ends the same way, since dynamic_cast passes null through. The result points
// into the argument, so it is valid only as long as the unit is.
const ACL2* AclFrameOf(const asn1::AsnType* argument) {
  const auto* escape = dynamic_cast<const EscapeArgument*>(argument);
  if (escape == nullptr || escape->privateData == nullptr ||
      escape->privateData->choiceId != CSTAPrivateData::private1Cid ||
      escape->privateData->private1 == nullptr ||
      escape->privateData->private1->choiceId != PrivateDataChoice::comPrivateDataCid ||
      escape->privateData->private1->comPrivateData == nullptr) {
    return nullptr;
  }
  const auto& content = escape->privateData->private1->comPrivateData->pnPrivateData;
  return content.choiceId == privdata::OfficePrivateData::ACLCid && content.aclFrame
             ? &*content.aclFrame
             : nullptr;
}

// The answer to an escape; false when the node has none.
bool AnswerEscape(PbxLink& link, std::int32_t invokeId, const ACL2& frame) {
  // This and the branches below return what Send returns, so true means that the link took the
  // answer.
  if (frame.Application == ACL2::SysTRACEApplication && frame.Action == ACL2::QUEUE_STATUS) {
    return link.Send(MakeTracerStatusResult(invokeId));
  }
  if (frame.Application == ACL2::SysTRACEApplication && frame.Action == ACL2::RESET_QUEUE) {
    // The null stands for a result without an argument: the reply only acknowledges the request.
    return link.Send(units::Result(invokeId, CSTA3V6::kEscape, nullptr));
  }
  if (frame.Application == ACL2::MAINTApplication && frame.Action == ACL2::AINFO) {
    // A heartbeat (or the request to start one) is answered with the node's heartbeat on
    // the same cross reference; 1 where the request has none.
    const auto* asked = frame.PayloadAs<privdata::MAINT>();
    ACL2 answer;
    answer.Application = ACL2::MAINTApplication;
    answer.Action = ACL2::AINFO;
    auto& maint = answer.payload.emplace<privdata::MAINT>();
    maint.MessageType = privdata::MAINT::HeartbeatMessage;
    // A request with cross reference 7 is answered with 7. One with 0, or with no MAINT payload at
    // all, is answered with 1.
    maint.CrossRef = asked != nullptr && asked->CrossRef != 0 ? asked->CrossRef : 1;
    return link.Send(units::AclEscapeResult(invokeId, answer));
  }
  if (frame.Application == ACL2::TDS &&
      (frame.Action == ACL2::START || frame.Action == ACL2::STOP)) {
    ACL2 answer;
    answer.Application = ACL2::TDS;
    answer.Action = frame.Action == ACL2::START ? ACL2::STARTACK : ACL2::STARTNACK;
    return link.Send(units::AclEscapeResult(invokeId, answer));
  }
  return false;
}

}  // namespace

HandlerFactory NodeServicesHandler::Factory() {
  // The node calls the factory once for each accepted link, so links do not share a handler
  // object.
  return [] { return std::make_unique<NodeServicesHandler>(); };
}

bool NodeServicesHandler::OnUnit(PbxLink& link, const codec::CSTAMsg& unit) {
  // Only invokes are handled here. Results, errors and incomplete units go on to the next handler.
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid || unit.rOSE->roiv_apdu == nullptr) {
    return false;
  }
  const ROIVapdu& invoke = *unit.rOSE->roiv_apdu;
  const std::int32_t invokeId = invoke.invokeID;
  switch (static_cast<int>(invoke.operation_value)) {
    case CSTA3V6::kEscape: {
      const ACL2* frame = AclFrameOf(invoke.argument);
      // An escape without an ACL frame, or with one that has no answer here, is left to the next
      // handler.
      return frame != nullptr && AnswerEscape(link, invokeId, *frame);
    }
    case CSTA3V6::kStartCDRTransmission: {
      auto* result = new StartCDRTransmissionResult;
      // The length is given because these are raw octets, not text; it leaves out the terminating
      // zero of the literal.
      result->cdrRrossRefID.Init("\x0C\x01", 2);
      link.Send(units::Result(invokeId, CSTA3V6::kStartCDRTransmission, result));
      // Unlike an escape, the request counts as handled whether or not the send succeeded.
      return true;
    }
    case CSTA3V6::kStopCDRTransmission: {
      auto* result = new StopCDRTransmissionResult;
      result->mutable_noData();
      link.Send(units::Result(invokeId, CSTA3V6::kStopCDRTransmission, result));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace korvane::pbx_node_sim
