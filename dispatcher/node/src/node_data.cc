// CProtoService, of node_object.h: "INodeLinkEvents" (OnNodeData), "the link"
// (OnNodeEstablished) and the private WarnUndecodable, OnNodeAcse and OnNodeAare.
// What the PBX node sends: decoded and traced, then taken by its kind; the association.
#include <algorithm>
#include <exception>
#include <sstream>

#include "event_fan_out.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;

// The aps-stamp of an association response: external authentication, responding
// authentication, an aps-stamp of at least one octet. Null without one.
const asn1::AsnOcts* ApsStampOf(const AARE_apdu& aare) {
  const Authentication_value* value = aare.responding_authentication_value;
  if (value == nullptr || value->choiceId != Authentication_value::externalCid ||
      value->external == nullptr || value->external->encoding == nullptr) {
    return nullptr;
  }
  const EncodingPassword& encoding = *value->external->encoding;
  if (encoding.choiceId != EncodingPassword::single_ASN1_typeCid ||
      encoding.single_ASN1_type == nullptr ||
      encoding.single_ASN1_type->responding_authentication == nullptr) {
    return nullptr;
  }
  const asn1::AsnOcts& stamp = encoding.single_ASN1_type->responding_authentication->aps_stamp;
  return stamp.Length() > 0 ? &stamp : nullptr;
}

std::string TextOf(const CSTAMsg& message) {
  std::ostringstream text;
  codec::PrintMessage(message, text);
  return text.str();
}

}  // namespace

void CProtoService::OnNodeData(std::uint32_t length, const std::uint8_t* data) {
  CNodeClients::Walk walk(clients_);
  // Any unit shows the link alive: answers to a burst of forwarded requests that delay
  // the heartbeat's answer must not end the link.
  supervision_.OnLifeSign();
  try {
    // Event reports, the bulk of the node's units, are routed from their octets.
    if (!settings_.traceFlag) {
      CEventFanOut report;
      if (report.Read({data, length})) {
        FanOutEvent(report);
        return;
      }
    }
    if (settings_.traceFlag) NodeTrace(" R_from_N: " + MaskedHex(data, length));
    CSTAMsg message;
    if (!codec::DecodeMessage(message, data, length)) {
      WarnUndecodable(data, length);
      return;
    }
    if (settings_.traceFlag) NodeTrace(TextOf(message));

    if (message.choiceId == CSTAMsg::aCSECid && message.aCSE != nullptr) {
      OnNodeAcse(message);
      return;
    }
    if (message.choiceId != CSTAMsg::rOSECid || message.rOSE == nullptr) return;
    switch (message.rOSE->choiceId) {
      case ROSEapdus::roiv_apduCid:
        OnNodeInvoke(message);
        break;
      case ROSEapdus::rors_apduCid:
        OnNodeResult(message);
        break;
      case ROSEapdus::roer_apduCid:
        RouteError(message);
        break;
      case ROSEapdus::rorj_apduCid:
        NodeTrace("\nQVR.Reject received");
        RouteReject(message);
        break;
    }
  } catch (const std::exception&) {
    const char* text = "\n\nMessage Decode from Node FAILED\n\n";
    NodeTrace(text);
    nodeRecords_.Log(LinkText(""), platform::EVENTLOG_ERROR_TYPE, kCategoryActivity,
                     kEventCstaError, text);
  }
}

// A broken node may send nothing else: its entries are limited as a client's are, and
// each shows only the start of the unit.
void CProtoService::WarnUndecodable(const std::uint8_t* data, std::uint32_t length) {
  platform::OutputDebugString("\n Decoding-Error with Message from Node");
  const std::string node = LinkText("");
  if (!nodeRecords_.Admit(node, kEventCstaError)) return;
  const std::uint32_t shown = std::min(length, kUndecodableOctetsShown);
  std::string text = node + " R_from_N (" + std::to_string(length) + " octets";
  if (shown < length) text += ", the first " + std::to_string(shown);
  text += "): " + MaskedHex(data, shown);
  LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventCstaError, text);
}

void CProtoService::OnNodeAcse(const CSTAMsg& message) {
  const ACSE_apdu& acse = *message.aCSE;
  if (acse.choiceId == ACSE_apdu::aareCid && acse.aare != nullptr) {
    OnNodeAare(*acse.aare);
  } else if (acse.choiceId == ACSE_apdu::rlrqCid) {
    SendToNode(units::EmptyRlre());
  }
  // An abort changes nothing: only the link's own end ends the association.
}

void CProtoService::OnNodeAare(const AARE_apdu& aare) {
  const std::int32_t result = aare.result;
  if (result != Associate_result::accepted) {
    // No association: the clients wait on, and the link goes as a silent node's does, so
    // the series of attempts goes on.
    LinkEvent(platform::EVENTLOG_ERROR_TYPE, kEventLinkEstablishFailed,
              LinkText(" FAILED: Association refused by node, result " + std::to_string(result)));
    CloseLinkAsTimeout();
    return;
  }
  if (const asn1::AsnOcts* stamp = ApsStampOf(aare)) {
    linkState_.apsStamp.assign(reinterpret_cast<const char*>(stamp->Octets()), stamp->Length());
    linkState_.associationUp = true;
    linkState_.retriesLeft = 0;
    linkState_.countdown = 0;
  }
  clients_.ForEach([](CXSocket& client) {
    if (client.IsAarePending()) client.SendAare();
  });
}

void CProtoService::OnNodeEstablished() {
  NodeTrace(" STATUS: Node CSTA established");
  if (!linkClient_.IsEstablished()) {
    LogServiceEvent(
        platform::EVENTLOG_INFORMATION_TYPE, kCategoryLink, kEventLinkEstablished,
        "to Node " + settings_.nodeName + " ID " + std::to_string(settings_.nodeNumber));
  }
  linkClient_.SetEstablished(true);
  linkState_.reestablishing = false;
  linkState_.tracerStatusReported = false;
  SendToNode(units::QueueStatusRequest(GetNextInvokeId()));
  clients_.ForEach([](CXSocket& client) { client.PollSystemStatus(); });
}

}  // namespace korvane::dispatcher
