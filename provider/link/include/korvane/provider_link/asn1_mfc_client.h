// CAsn1MfcClient: the provider's client of one link object (class Asn1Connection of the link
// server). It holds the object, is the object's event sink and turns each event into a call
// of one of its handlers, which the connector implements.
//
// IUnknown and IAsn1ConnectionEvent are the client's own: AddRef and Release only count (the
// clients are process-wide objects that nobody deletes through a reference), and each event
// calls its handler and returns S_OK.
//
// Thread rules: CreateConnection and ReleaseConnection run on the thread that is to receive
// the events (the dispatch thread); events arrive there while that thread runs its event
// loop. Connection() may be called from any thread: it hands out a counted reference, so a
// caller's reference stays good while the dispatch thread replaces or releases the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "korvane/link/asn1_connection.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/unknown.h"

namespace korvane::provider {

using platform::HRESULT;

class CAsn1MfcClient : public link::IAsn1ConnectionEvent {
 public:
  CAsn1MfcClient() = default;
  // Releases a link object that is still held.
  virtual ~CAsn1MfcClient();
  CAsn1MfcClient(const CAsn1MfcClient&) = delete;
  CAsn1MfcClient& operator=(const CAsn1MfcClient&) = delete;

  // ---- IUnknown
  HRESULT QueryInterface(const platform::IID& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // ---- IAsn1ConnectionEvent
  HRESULT Connect() override;
  HRESULT Disconnect(HRESULT hCause) override;
  HRESULT Send(HRESULT hResult, std::uint32_t uReqId) override;
  HRESULT Receive(HRESULT hResult, unsigned char* pData, std::int32_t lDataSize) override;
  HRESULT Error(HRESULT hError) override;
  // The texts as narrow strings (the thread's code page), the dates as SYSTEMTIME records
  // (zero for a date out of range).
  HRESULT Phase2Login(platform::BSTR strSwStemPel, platform::BSTR strSwSachNummer,
                      platform::DATE dtUserCreated, platform::DATE dtUserLastUsed) override;
  HRESULT RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) override;
  HRESULT RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) override;

  // ---- the link object
  // Releases a held object, creates a new one by CLSID_Asn1Connection and registers the
  // client as its event sink (whose result is not looked at). False, with the HRESULT as
  // the thread's last error, when no object could be made (REGDB_E_CLASSNOTREG while the
  // link server is not registered).
  bool CreateConnection();
  // Unregisters the sink and lets a held object go.
  void ReleaseConnection();
  // The same, only when the calling thread created the held object: a thread that ends
  // lets go of its own objects (their events live on its event loop) and never of those a
  // later thread made.
  void ReleaseConnectionOfThisThread();
  // The object, or null.
  platform::ComPtr<link::IAsn1Connection> Connection() const;
  // Holds `connection` as if it had been created (no sink registered).
  void SetConnectionForTest(platform::ComPtr<link::IAsn1Connection> connection);

 protected:
  // False while events are to be dropped unhandled; every event asks first.
  virtual bool WantsEvents() const { return true; }

  virtual void OnConnect() = 0;
  virtual void OnDisconnect(HRESULT hCause) = 0;
  virtual void OnSend(HRESULT hResult, std::uint32_t ulReqId) = 0;
  // `data` is valid during the call only.
  virtual void OnReceive(HRESULT hResult, const unsigned char* data, std::int32_t length) = 0;
  virtual void OnError(HRESULT hError) = 0;
  virtual void OnPhase2Login(const std::string& apsStamp, const std::string& systemVersion,
                             const platform::SystemTime& created,
                             const platform::SystemTime& lastUsed) = 0;
  virtual void OnRawTxBuffer(const unsigned char* data, std::int32_t length) = 0;
  virtual void OnRawRxBuffer(const unsigned char* data, std::int32_t length) = 0;

 private:
  mutable std::mutex mutex_;  // guards link_ only; never held across a call of the object
  platform::ComPtr<link::IAsn1Connection> link_;
  std::thread::id creator_;
  std::atomic<std::uint32_t> references_{0};
};

}  // namespace korvane::provider
