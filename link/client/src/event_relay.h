// The event sink that a link client hands its link object: a counted object of its own
// that forwards each event to the client while it is attached. Detach() ends the
// forwarding at once, so the client may go (or let the object go) inside an event while
// the object still holds the relay; the relay deletes itself with its last reference.
//
// Thread rules: events arrive on the client's thread; Detach() may come from any thread
// (a later thread that replaces the object).
#pragma once

#include <atomic>
#include <cstdint>

#include "korvane/link/asn1_connection.h"
#include "korvane/link_client/asn1_mfc_client.h"

namespace korvane::link {

class CAsn1MfcClient::EventRelay final : public IAsn1ConnectionEvent {
 public:
  explicit EventRelay(CAsn1MfcClient& client) : client_(&client) {}

  void Detach() { client_.store(nullptr, std::memory_order_release); }

  HRESULT QueryInterface(const platform::IID& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  HRESULT Connect() override;
  HRESULT Disconnect(HRESULT hCause) override;
  HRESULT Send(HRESULT hResult, std::uint32_t uReqId) override;
  HRESULT Receive(HRESULT hResult, unsigned char* pData, std::int32_t lDataSize) override;
  HRESULT Error(HRESULT hError) override;
  HRESULT Phase2Login(platform::BSTR strSwStemPel, platform::BSTR strSwSachNummer,
                      platform::DATE dtUserCreated, platform::DATE dtUserLastUsed) override;
  HRESULT RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) override;
  HRESULT RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) override;

 private:
  ~EventRelay() = default;

  // The client while events are to reach it.
  CAsn1MfcClient* Client() const { return client_.load(std::memory_order_acquire); }

  std::atomic<CAsn1MfcClient*> client_;
  std::atomic<std::uint32_t> references_{0};
};

}  // namespace korvane::link
