// The node's service units of units.h: its heartbeat escape, call-detail report,
// startDataPath and queue statistics.
#include <memory>

#include "korvane/codec_units/csta_units.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;
namespace units = codec::units;

namespace {

// Private data holding one element list with the element.
CSTAPrivateData* ElementPrivateData(privdata::OfficePrivateDataElement element) {
  // The helper is called for the nested structure it allocates. The empty ACL2 is just a starting
  // value, because pnPrivateData is replaced as a whole below. content refers into data, so the
  // element list ends up in the returned object.
  CSTAPrivateData* data = units::AclPrivateData(privdata::ACL2{});
  auto& content = data->private1->comPrivateData->pnPrivateData;
  content = privdata::OfficePrivateData();
  content.choiceId = privdata::OfficePrivateData::PrivateDataListCid;
  *content.officePrivateDataElementList.emplace().Append() = std::move(element);
  return data;
}

// Takes ownership of data: the unique_ptr deletes it on return, and the extensions keep a copy. A
// caller must not touch data afterwards. The result is released as a raw pointer, which both
// callers pass straight to set_allocated_extensions.
CSTACommonArguments* ExtensionsWith(CSTAPrivateData* data) {
  auto extensions = std::make_unique<CSTACommonArguments>();
  const std::unique_ptr<CSTAPrivateData> item(data);
  *extensions->mutable_privateData().Append() = *item;
  return extensions.release();
}

}  // namespace

CSTAMsg MakeNodeHeartbeat(std::int32_t invokeId, std::int32_t crossRef) {
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::MAINTApplication;
  frame.Action = privdata::ACL2::AINFO;
  // maint refers into frame, so its fields have to be filled before the frame is moved into the
  // escape.
  auto& maint = frame.payload.emplace<privdata::MAINT>();
  maint.MessageType = privdata::MAINT::HeartbeatMessage;
  maint.CrossRef = crossRef;
  return units::AclEscape(invokeId, std::move(frame));
}

// The report goes out with a default-constructed argument; no call detail is filled in.
CSTAMsg MakeCdrReport(std::int32_t invokeId) {
  return units::Invoke(invokeId, CSTA3V6::kCDRReport, new CDRReportArgument);
}

CSTAMsg MakeStartDataPath(std::int32_t invokeId, std::string_view device,
                          std::int32_t application) {
  auto* argument = new StartDataPathArgument;
  argument->mutable_object().set_allocated_deviceObject(csta::NewDialingNumber(device));
  privdata::OfficePrivateDataElement element;
  element.choiceId = privdata::OfficePrivateDataElement::PrivTDSCid;
  // The caller's application number is the last of the three values; the first two are fixed at 0.
  element.object = privdata::PrivTDS{0, 0, application};
  argument->set_allocated_extensions(ExtensionsWith(ElementPrivateData(std::move(element))));
  return units::Invoke(invokeId, CSTA3V6::kStartDataPath, argument);
}

// invokeId must be that of the escape being answered, since the peer pairs a result with its
// request by this number.
CSTAMsg MakeTracerStatusResult(std::int32_t invokeId) {
  privdata::OfficePrivateDataElement element;
  element.choiceId = privdata::OfficePrivateDataElement::PrivTracerStatusInfoCid;
  // The six values all differ, so a reader that mixes up two fields shows a wrong number.
  element.object = privdata::PrivTracerStatusInfo{1, 2, 3, 4, 5, 6};
  auto* result = new EscapeResult;
  result->set_allocated_extensions(ExtensionsWith(ElementPrivateData(std::move(element))));
  return units::Result(invokeId, CSTA3V6::kEscape, result);
}

}  // namespace korvane::pbx_node_sim
