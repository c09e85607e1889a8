/*
 * Passes the link object's events on to the client, or answers S_OK in its place once it is
 * detached, so the object sees no failure from a client that has gone. The client pointer is an
 * atomic read once per event, while the relay's life hangs on its own reference count and not on
 * the client.
 */
#include "event_relay.h"

namespace korvane::link {

HRESULT CAsn1MfcClient::EventRelay::QueryInterface(const platform::IID& iid, void** object) {
  if (object == nullptr) return platform::E_POINTER;
  if (iid == platform::IID_IUnknown || iid == IID_IAsn1ConnectionEvent) {
    *object = static_cast<IAsn1ConnectionEvent*>(this);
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
  // The new count is kept in a local because the member no longer exists after the delete.
  std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// Each event reaches the client only while it is attached; the client may be gone when
// the call returns, so nothing of it is touched afterwards.
HRESULT CAsn1MfcClient::EventRelay::Connect() {
  // One load serves both the check and the call, so a Detach from another thread cannot make the
  // pointer null in between. Detach does not wait either: an event already past this line still
  // reaches the client.
  CAsn1MfcClient* client = Client();
  return client != nullptr ? client->Connect() : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Disconnect(HRESULT hCause) {
  CAsn1MfcClient* client = Client();
  // The handler may release the object or destroy the client during this call. The result comes
  // back by value, so returning it needs neither.
  return client != nullptr ? client->Disconnect(hCause) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Send(HRESULT hResult, std::uint32_t uReqId) {
  CAsn1MfcClient* client = Client();
  return client != nullptr ? client->Send(hResult, uReqId) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Receive(HRESULT hResult, unsigned char* pData,
                                            std::int32_t lDataSize) {
  CAsn1MfcClient* client = Client();
  return client != nullptr ? client->Receive(hResult, pData, lDataSize) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Error(HRESULT hError) {
  CAsn1MfcClient* client = Client();
  return client != nullptr ? client->Error(hError) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::Phase2Login(platform::BSTR strSwStemPel,
                                                platform::BSTR strSwSachNummer,
                                                platform::DATE dtUserCreated,
                                                platform::DATE dtUserLastUsed) {
  CAsn1MfcClient* client = Client();
  // When detached, the texts and dates are dropped unread, without any conversion.
  if (client == nullptr) return platform::S_OK;
  return client->Phase2Login(strSwStemPel, strSwSachNummer, dtUserCreated, dtUserLastUsed);
}

HRESULT CAsn1MfcClient::EventRelay::RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  CAsn1MfcClient* client = Client();
  return client != nullptr ? client->RawTxBuffer(pData, lDataSize) : platform::S_OK;
}

HRESULT CAsn1MfcClient::EventRelay::RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) {
  CAsn1MfcClient* client = Client();
  return client != nullptr ? client->RawRxBuffer(pData, lDataSize) : platform::S_OK;
}

}  // namespace korvane::link
