// CAsn1Connection: the class Asn1Connection — one CSTA link, with IAsn1Connection and
// IQueueInfo. The engine (CCstaAsn1Impl) does the work; this class holds the event sink
// and the values only the transports need, and maps the engine's events to the sink.
//
// Two counts: every AddRef through an interface raises the client count and the total
// count; the phase object of an open link holds the engine, which raises only the total
// count. When the client count reaches 0 the link is closed at once (no Disconnect event
// follows); the object goes when the total count reaches 0.
//
// No exception leaves a member: failures inside become E_OUTOFMEMORY or E_FAIL, and a
// sink's exception loses only its own event.
//
// Thread rules: every member may be called from any thread. Lock order: the object lock
// (sinks, V.24 and CAPI values), then the engine's locks. Events are called with no lock
// held, on the thread that last set the event sink.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/asn1_impl.h"
#include "korvane/link/asn1_connection.h"

namespace korvane::link {

class CAsn1Connection final : public IAsn1Connection, public IQueueInfo {
 public:
  static constexpr std::int32_t kDefaultV24NackCounter = 4;
  static constexpr std::uint32_t kDefaultV24AckTimeout = 20000;

  // A new object, asked for `iid`; the class factory's CreateInstance.
  static HRESULT CreateInstance(const platform::IID& iid, void** object);

  // IUnknown
  HRESULT QueryInterface(const platform::IID& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // IAsn1Connection
  HRESULT get_EventSink(IUnknown** pVal) override;
  HRESULT put_EventSink(IUnknown* newVal) override;
  HRESULT get_CstaPhase(short* pVal) override;
  HRESULT put_CstaPhase(short newVal) override;
  HRESULT get_V24NackCounter(std::int32_t* pVal) override;
  HRESULT put_V24NackCounter(std::int32_t newVal) override;
  HRESULT get_V24AckTimeout(std::uint32_t* pVal) override;
  HRESULT put_V24AckTimeout(std::uint32_t newVal) override;
  HRESULT get_CapiDllName(BSTR* pVal) override;
  HRESULT put_CapiDllName(BSTR newVal) override;
  HRESULT get_RawDataEvent(short* pVal) override;
  HRESULT put_RawDataEvent(short newVal) override;
  HRESULT get_OutputQueueSize(std::int32_t* pVal) override;
  HRESULT put_OutputQueueSize(std::int32_t newVal) override;
  HRESULT get_Version(std::int32_t* pVal) override;
  HRESULT get_TransmissionInterval(std::int32_t* pVal) override;
  HRESULT put_TransmissionInterval(std::int32_t newVal) override;
  HRESULT ReqTcpConnection(std::int32_t lHostPort, BSTR strHostIp) override;
  HRESULT ReqV24Connection(BSTR strCommPort, std::int32_t lBaudRate) override;
  HRESULT ReqS0Connection(short nController, BSTR strCalledNumber) override;
  HRESULT CloseConnection() override;
  HRESULT ReqSend(unsigned char* pData, std::int32_t lDataSize, std::uint32_t ulReqId) override;
  HRESULT ReqPhase2SysLogin(unsigned char* pSysPwd, std::int32_t lSysPwdSize,
                            std::uint32_t ulReqId) override;
  HRESULT ReqPhase2UserLogin(BSTR strUserId, BSTR strUserPwd, std::uint32_t ulReqId) override;
  HRESULT ReqPhase2Logoff(std::uint32_t ulReqId) override;

  // IQueueInfo
  HRESULT GetQueueHighWaterMark(int* nLevel) override;
  HRESULT ResetQueueHighWaterMark() override;
  HRESULT GetQueueCurrentStatus(int* nLevel) override;

  const CCstaAsn1Impl& EngineForTest() const;

 private:
  class Engine;

  CAsn1Connection();
  ~CAsn1Connection();

  // Closes the link (and lets the event window go); a failure on the way is not reported.
  void CloseLink(bool detachWindow = false) noexcept;
  void HoldTotal();
  void ReleaseTotal();
  platform::ComPtr<IAsn1ConnectionEvent> Sink() const;

  std::unique_ptr<Engine> engine_;
  mutable std::mutex lock_;
  platform::ComPtr<IAsn1ConnectionEvent> sink_;
  platform::ComPtr<IAsn1ConnectionEventDisp> dispatchSink_;
  std::atomic<std::uint32_t> sinkChanges_{0};  // put_EventSink calls so far
  std::int32_t v24NackCounter_ = kDefaultV24NackCounter;
  std::uint32_t v24AckTimeout_ = kDefaultV24AckTimeout;
  std::u16string capiDllName_ = u"CAPI2032.DLL";
  std::atomic<std::uint32_t> clientCount_{0};
  std::atomic<std::uint32_t> totalCount_{0};
};

// Objects of the class alive in this process (DllCanUnloadNow).
int LiveAsn1ConnectionsForModule();

}  // namespace korvane::link
