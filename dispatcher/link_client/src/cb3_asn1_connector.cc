#include "korvane/dispatcher/cb3_asn1_connector.h"

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"

namespace korvane::dispatcher {

CCB3_ASN1Connector::~CCB3_ASN1Connector() = default;

void CCB3_ASN1Connector::OnConnect() {
  connected_ = true;
  if (node_ != nullptr) node_->OnNodeConnected();
}

// The cause is not looked at: every way down is a lost link to the node.
void CCB3_ASN1Connector::OnDisconnect(HRESULT /*cause*/) {
  platform::OutputDebugString(">OnDisconnect\n");
  established_ = false;
  connected_ = false;
  if (node_ != nullptr) node_->OnNodeLinkLost();
}

void CCB3_ASN1Connector::OnSend(HRESULT /*result*/, std::uint32_t requestId) {
  if (node_ != nullptr && requestId != 0) node_->OnNodeSent(requestId);
}

// The message goes on whatever the result says; the node decides what it is worth.
void CCB3_ASN1Connector::OnReceive(HRESULT /*result*/, const std::uint8_t* data,
                                   std::int32_t length) {
  if (node_ != nullptr && length >= 0) {
    node_->OnNodeData(static_cast<std::uint32_t>(length), data);
  }
}

void CCB3_ASN1Connector::OnError(HRESULT /*error*/) {
  platform::OutputDebugString("\nQVR.ASN1-OnError\n");
  LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryLink, kEventMessageLost,
                  "Invalid Data Received");
}

void CCB3_ASN1Connector::OnPhase2Login(const std::string& /*stamp*/,
                                       const std::string& /*itemNumber*/,
                                       const platform::SystemTime& /*created*/,
                                       const platform::SystemTime& /*lastUsed*/) {}

void CCB3_ASN1Connector::OnRawTxBuffer(const std::uint8_t* /*data*/, std::int32_t /*length*/) {}

void CCB3_ASN1Connector::OnRawRxBuffer(const std::uint8_t* /*data*/, std::int32_t /*length*/) {}

}  // namespace korvane::dispatcher
