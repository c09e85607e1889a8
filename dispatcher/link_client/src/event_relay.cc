/*
 * Serves as the link object's event sink in place of CAsn1MfcClient, with a lifetime of its own.
 * The client creates a relay for each connection and detaches it in ReleaseConnection; after that,
 * events are answered with S_OK and go no further. The relay deletes itself with its last
 * reference, so a link object that outlives the client can still call the sink it holds.
 */
#include "event_relay.h"

namespace korvane::dispatcher {

HRESULT CAsn1MfcClient::EventRelay::QueryInterface(const platform::IID& iid, void** object) {
  if (object == nullptr) return platform::E_POINTER;
  if (iid == platform::IID_IUnknown || iid == link::IID_IAsn1ConnectionEvent) {
    *object = static_cast<link::IAsn1ConnectionEvent*>(this);
    // The pointer handed out carries a reference, which the receiver has to give back with
    // Release.
    AddRef();
    return platform::S_OK;
  }
  *object = nullptr;
  return platform::E_NOINTERFACE;
}

std::uint32_t CAsn1MfcClient::EventRelay::AddRef() {
  return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t CAsn1MfcClient::EventRelay::Release() {
  // The count is kept in a local because the member is gone after the delete. The acquire-release
  // order makes other threads' earlier use of the relay visible before it is destroyed.
  std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// Each event reaches the client only while it is attached; the client may be gone when
// the call returns, so nothing of it is touched afterwards.
HRESULT CAsn1MfcClient::EventRelay::Connect() {
  // S_OK without a client: a late event is not an error for the link object.
  return client_ != nullptr ? client_->Connect() : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Disconnect(HRESULT hCause) {
  return client_ != nullptr ? client_->Disconnect(hCause) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Send(HRESULT hResult, std::uint32_t uReqId) {
  return client_ != nullptr ? client_->Send(hResult, uReqId) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Receive(HRESULT hResult, unsigned char* pData,
                                            std::int32_t lDataSize) {
  return client_ != nullptr ? client_->Receive(hResult, pData, lDataSize) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Error(HRESULT hError) {
  return client_ != nullptr ? client_->Error(hError) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Phase2Login(platform::BSTR strSwStemPel,
                                                platform::BSTR strSwSachNummer,
                                                platform::DATE dtUserCreated,
                                                platform::DATE dtUserLastUsed) {
  if (client_ == nullptr) return platform::S_OK;
  // Strings and dates pass through unconverted; the client turns them into its own types.
  return client_->Phase2Login(strSwStemPel, strSwSachNummer, dtUserCreated, dtUserLastUsed);
}

HRESULT CAsn1MfcClient::EventRelay::RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  return client_ != nullptr ? client_->RawTxBuffer(pData, lDataSize) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  return client_ != nullptr ? client_->RawRxBuffer(pData, lDataSize) : platform::S_OK;
}

}  // namespace korvane::dispatcher
