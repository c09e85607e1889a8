// CAsn1MfcClient: the client of one link object (class Asn1Connection of the link server),
// shared by the dispatcher's and the provider's connectors. It owns the object's interface
// pointer, receives the object's events and turns each into a call of one of its handlers,
// which a derived class implements.
//
// The object is created by class id from the registered link server; from then on its
// events arrive on the thread that created it, which must run its event loop. The client
// hands the object a small event relay rather than itself, so releasing the object, or
// destroying the client, from inside one of its events is safe, and an event the old
// object still delivers after its release reaches nobody: the relay stops forwarding and
// lives on until the object lets it go.
//
// IUnknown and IAsn1ConnectionEvent are those of the client itself: a count that deletes
// nothing (the client lives inside its owner), and the eight events, each calling its
// handler and returning S_OK.
//
// Thread rules: CreateConnection, ReleaseConnection and the requests run on the thread that
// is to receive the events, which runs its event loop. Connection() may be called from any
// thread: it hands out a counted reference that stays good while the owning thread replaces
// or releases the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "korvane/link/asn1_connection.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/unknown.h"

namespace korvane::link {

using platform::HRESULT;

class CAsn1MfcClient : public IAsn1ConnectionEvent {
 public:
  CAsn1MfcClient();
  // Releases the link object (ReleaseConnection).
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
  // Hands the texts on as narrow text (the thread's code page) and the dates as SYSTEMTIME
  // records (zero for a date out of range).
  HRESULT Phase2Login(platform::BSTR strSwStemPel, platform::BSTR strSwSachNummer,
                      platform::DATE dtUserCreated, platform::DATE dtUserLastUsed) override;
  HRESULT RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) override;
  HRESULT RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) override;

  // ---- the link object
  // Releases a previous object, creates a new one by CLSID_Asn1Connection and sets the
  // event sink (whose result is not looked at). False with the HRESULT as the thread's
  // last error when no object could be made (REGDB_E_CLASSNOTREG while the link server
  // is not registered).
  bool CreateConnection();
  // Ends the forwarding of events, clears the sink and lets the object go; nothing more
  // without one.
  void ReleaseConnection();
  // The same, only when the calling thread created the held object: a thread that ends
  // lets go of its own objects (their events live on its event loop) and never of those a
  // later thread made.
  void ReleaseConnectionOfThisThread();
  // Ends the forwarding of the held object's events at once, from any thread; the object
  // stays held until it is released. For an owner that stops its thread while the object
  // may still be delivering a batch of events.
  void StopEvents();
  bool HasConnection() const;
  // The object, for its other interfaces (IQueueInfo); null without one. Owning thread.
  IAsn1Connection* GetConnection() const;
  // The object as a counted reference, or null; from any thread.
  platform::ComPtr<IAsn1Connection> Connection() const;
  // Holds `connection` as if it had been created (no sink set).
  void SetConnectionForTest(platform::ComPtr<IAsn1Connection> connection);

  // The object's members of the same name and their HRESULTs; E_POINTER without an object.
  HRESULT put_TransmissionInterval(std::int32_t milliseconds);
  HRESULT put_CstaPhase(short phase);
  HRESULT put_OutputQueueSize(std::int32_t limit);
  HRESULT put_CapiDllName(platform::BSTR name);
  // `address` is narrow text; it travels as a BSTR freed afterwards.
  HRESULT ReqTcpConnection(std::int32_t port, const std::string& address);
  HRESULT ReqV24Connection(platform::BSTR portName, std::int32_t baudRate);
  // The controller travels as a 16-bit value.
  HRESULT ReqS0Connection(std::int32_t controller, platform::BSTR calledNumber);
  // True whatever the object answered.
  bool put_V24AckTimeout(std::uint32_t milliseconds);

  // Debugger line "Closing Connection (socket)\n", then CloseConnection.
  HRESULT CloseLink();
  // ReqSend; any result but S_OK writes "Send Error <HRESULT in decimal>" to the debugger
  // and gives false.
  bool SendData(std::uint32_t length, const std::uint8_t* data, std::uint32_t requestId);

 protected:
  // ---- the handlers, one per event, with the event's arguments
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
  class EventRelay;

  // Takes the object and its relay out under the lock, then ends the forwarding and
  // clears the sink outside it: a release that runs events re-entering here finds nothing.
  void ReleaseHeld(std::unique_lock<std::mutex> lock);

  mutable std::mutex mutex_;  // guards the three below; never held across a call of the object
  platform::ComPtr<IAsn1Connection> link_;
  platform::ComPtr<EventRelay> relay_;
  std::thread::id creator_;
  std::atomic<std::uint32_t> references_{0};
};

}  // namespace korvane::link
