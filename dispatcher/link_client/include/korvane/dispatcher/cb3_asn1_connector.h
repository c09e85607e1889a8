// CCB3_ASN1Connector: the link client that a node object embeds. It keeps the flags the
// node reads before every send and every link attempt (connected, established) and hands
// the events that matter to its node (INodeLinkEvents): the link's coming up and going
// down and every received message. An error event writes one event-log entry; the other
// events do nothing.
//
// Thread rules: those of CAsn1MfcClient (the dispatcher's loop thread).
#pragma once

#include "korvane/dispatcher/node_link_events.h"
#include "korvane/link_client/asn1_mfc_client.h"

namespace korvane::dispatcher {

using link::CAsn1MfcClient;
using platform::HRESULT;

class CCB3_ASN1Connector : public CAsn1MfcClient {
 public:
  CCB3_ASN1Connector() = default;
  ~CCB3_ASN1Connector() override;

  // The node that receives the events; set before each link attempt. Null: none.
  void SetNode(INodeLinkEvents* node) { node_ = node; }

  // From the Connect event to the Disconnect event.
  bool IsConnected() const { return connected_; }
  // Set by the node when the node reports CSTA established; cleared by a disconnect.
  bool IsEstablished() const { return established_; }
  void SetEstablished(bool established) { established_ = established; }

 protected:
  void OnConnect() override;
  void OnDisconnect(HRESULT cause) override;
  void OnSend(HRESULT result, std::uint32_t requestId) override;
  void OnReceive(HRESULT result, const std::uint8_t* data, std::int32_t length) override;
  void OnError(HRESULT error) override;
  void OnPhase2Login(const std::string& stamp, const std::string& itemNumber,
                     const platform::SystemTime& created,
                     const platform::SystemTime& lastUsed) override;
  void OnRawTxBuffer(const std::uint8_t* data, std::int32_t length) override;
  void OnRawRxBuffer(const std::uint8_t* data, std::int32_t length) override;

 private:
  bool connected_ = false;
  bool established_ = false;
  INodeLinkEvents* node_ = nullptr;
};

}  // namespace korvane::dispatcher
