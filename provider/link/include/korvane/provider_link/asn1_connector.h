// The 64 connectors of the provider, one per switch (dwSwitchID 0 .. 63): each the client of
// its switch's link object and the place where that object's events are handled (logged,
// handed to the receive path, turned into link state and link-loss handling).
//
// Thread rules: every handler runs on the dispatch thread, one at a time. OnReceive holds the
// provider lock for the whole unit; the other handlers take it only inside what they call.
#pragma once

#include <array>
#include <string>

#include "korvane/link_client/asn1_mfc_client.h"
#include "korvane/provider_link/link_failure.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/unsolicited_answers.h"

namespace korvane::provider {

using link::CAsn1MfcClient;
using platform::HRESULT;

class CCB3_ASN1Connector : public CAsn1MfcClient {
 public:
  CCB3_ASN1Connector() = default;

  CCB3_ASN1Connector* ReturnThis() { return this; }

  // The peer's APS stamp: set from the association response or the phase-II login, empty
  // at construction and after every disconnect. Dispatch thread only.
  std::string m_strApsStamp;

  // What the node sent for no pending request, and the clean-up it caused; cleared with
  // every new transport and at link loss. Any thread.
  UnsolicitedAnswers& Unsolicited() { return unsolicited_; }
  // Why the link's set-up failed last. Any thread.
  LinkFailure& Failure() { return failure_; }

 protected:
  void OnConnect() override;
  void OnDisconnect(HRESULT hCause) override;
  void OnSend(HRESULT hResult, std::uint32_t ulReqId) override;
  void OnReceive(HRESULT hResult, const unsigned char* data, std::int32_t length) override;
  void OnError(HRESULT hError) override;
  void OnPhase2Login(const std::string& apsStamp, const std::string& systemVersion,
                     const platform::SystemTime& created,
                     const platform::SystemTime& lastUsed) override;
  void OnRawTxBuffer(const unsigned char*, std::int32_t) override {}
  void OnRawRxBuffer(const unsigned char*, std::int32_t) override {}

 private:
  // The connector's switch from ASN1ConnectorRef; kNoSwitch, after event 1006 naming the
  // handler, when it is not in the table.
  DWORD FindSwitch(const char* handlerName);

  UnsolicitedAnswers unsolicited_;
  LinkFailure failure_;
};

// member of the link layer state (link_layer_state.h): ASN1Connector
// The address of each connector, filled by the dispatch thread before it creates the link
// objects; each handler finds its switch here.
// member of the link layer state (link_layer_state.h): ASN1ConnectorRef

// The link object of the switch, or null (also for a switch out of range).
platform::ComPtr<link::IAsn1Connection> LinkObjectOf(DWORD dwSwitchID);

}  // namespace korvane::provider
