// The link server's outward contract: the class Asn1Connection and its interfaces.
//
// A client creates one object per PBX link by CLSID_Asn1Connection, sets its properties,
// sets an event sink, opens the link (ReqTcpConnection), sends complete CSTA messages
// (BER bytes without any link header) with ReqSend, and receives Connect, Disconnect,
// Send, Receive and Error notifications on IAsn1ConnectionEvent — on the thread that last
// set the event sink, which must run its event loop (korvane::platform::EventLoop).
//
// Every member may be called from any thread at any moment, including from inside an
// event. Failures are HRESULTs: the E_ASN1_ codes of asn1_errors.h, or Winsock causes
// (positive values) passed on from the transport.
//
// Parameter widths are those of the original interface: `long` there is 32 bits here.
#pragma once

#include <cstdint>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/guid.h"
#include "korvane/platform/ole_date.h"
#include "korvane/platform/unknown.h"

namespace korvane::link {

using platform::BSTR;
using platform::DATE;
using platform::GUID;
using platform::IUnknown;

// {24ECA933-8151-11D3-A392-00104B4DFB35}
inline constexpr GUID CLSID_Asn1Connection{
    0x24ECA933, 0x8151, 0x11D3, {0xA3, 0x92, 0x00, 0x10, 0x4B, 0x4D, 0xFB, 0x35}};
// {24ECA932-8151-11D3-A392-00104B4DFB35}
inline constexpr GUID IID_IAsn1Connection{
    0x24ECA932, 0x8151, 0x11D3, {0xA3, 0x92, 0x00, 0x10, 0x4B, 0x4D, 0xFB, 0x35}};
// {24ECA938-8151-11D3-A392-00104B4DFB35}
inline constexpr GUID IID_IAsn1ConnectionEvent{
    0x24ECA938, 0x8151, 0x11D3, {0xA3, 0x92, 0x00, 0x10, 0x4B, 0x4D, 0xFB, 0x35}};
// {24ECA939-8151-11D3-A392-00104B4DFB35}
inline constexpr GUID IID_IAsn1ConnectionEventDisp{
    0x24ECA939, 0x8151, 0x11D3, {0xA3, 0x92, 0x00, 0x10, 0x4B, 0x4D, 0xFB, 0x35}};
// {860AE3C1-F8AF-44A9-BEBE-C49D83675C4F}
inline constexpr GUID IID_IQueueInfo{
    0x860AE3C1, 0xF8AF, 0x44A9, {0xBE, 0xBE, 0xC4, 0x9D, 0x83, 0x67, 0x5C, 0x4F}};
// {24ECA921-8151-11D3-A392-00104B4DFB35}: the type library ASN1Lib 1.0.
inline constexpr GUID LIBID_ASN1Lib{
    0x24ECA921, 0x8151, 0x11D3, {0xA3, 0x92, 0x00, 0x10, 0x4B, 0x4D, 0xFB, 0x35}};

inline constexpr const char* kAsn1ProgId = "Asn1.Asn1Connection.1";
inline constexpr const char* kAsn1VersionIndependentProgId = "Asn1.Asn1Connection";
inline constexpr const char* kAsn1ClassName = "Asn1Connection Class";

// File version 1.9.9.33, as get_Version reports it.
inline constexpr std::int32_t kAsn1Version = 0x01090921;

// Dispatch ids of the members.
namespace dispid {
inline constexpr int kEventSink = 1;
inline constexpr int kCstaPhase = 2;
inline constexpr int kV24NackCounter = 3;
inline constexpr int kV24AckTimeout = 4;
inline constexpr int kCapiDllName = 5;
inline constexpr int kRawDataEvent = 6;
inline constexpr int kOutputQueueSize = 7;
inline constexpr int kVersion = 8;
inline constexpr int kTransmissionInterval = 9;
inline constexpr int kReqTcpConnection = 10;
inline constexpr int kReqV24Connection = 11;
inline constexpr int kReqS0Connection = 12;
inline constexpr int kCloseConnection = 13;
inline constexpr int kReqSend = 14;
inline constexpr int kReqPhase2SysLogin = 15;
inline constexpr int kReqPhase2UserLogin = 16;
inline constexpr int kReqPhase2Logoff = 17;

inline constexpr int kGetQueueHighWaterMark = 1;
inline constexpr int kResetQueueHighWaterMark = 2;
inline constexpr int kGetQueueCurrentStatus = 3;

// Events, in interface order.
inline constexpr int kConnect = 1;
inline constexpr int kDisconnect = 2;
inline constexpr int kSend = 3;
inline constexpr int kReceive = 4;
inline constexpr int kError = 5;
inline constexpr int kPhase2Login = 6;
inline constexpr int kRawTxBuffer = 7;
inline constexpr int kRawRxBuffer = 8;
}  // namespace dispid

// The event sink a client implements. Return values are ignored. Data pointers are
// valid only during the call.
struct IAsn1ConnectionEvent : IUnknown {
  virtual HRESULT Connect() = 0;
  virtual HRESULT Disconnect(HRESULT hCause) = 0;
  virtual HRESULT Send(HRESULT hResult, std::uint32_t uReqId) = 0;
  virtual HRESULT Receive(HRESULT hResult, unsigned char* pData, std::int32_t lDataSize) = 0;
  virtual HRESULT Error(HRESULT hError) = 0;
  virtual HRESULT Phase2Login(BSTR strSwStemPel, BSTR strSwSachNummer, DATE dtUserCreated,
                              DATE dtUserLastUsed) = 0;
  virtual HRESULT RawTxBuffer(unsigned char* pData, std::int32_t lDataSize) = 0;
  virtual HRESULT RawRxBuffer(unsigned char* pData, std::int32_t lDataSize) = 0;

 protected:
  ~IAsn1ConnectionEvent() = default;
};

// The dispatch form of the sink: accepted and returned by get_EventSink, but it receives
// no events.
struct IAsn1ConnectionEventDisp : IUnknown {
 protected:
  ~IAsn1ConnectionEventDisp() = default;
};

struct IAsn1Connection : IUnknown {
  virtual HRESULT get_EventSink(IUnknown** pVal) = 0;
  virtual HRESULT put_EventSink(IUnknown* newVal) = 0;
  virtual HRESULT get_CstaPhase(short* pVal) = 0;
  virtual HRESULT put_CstaPhase(short newVal) = 0;
  virtual HRESULT get_V24NackCounter(std::int32_t* pVal) = 0;
  virtual HRESULT put_V24NackCounter(std::int32_t newVal) = 0;
  virtual HRESULT get_V24AckTimeout(std::uint32_t* pVal) = 0;
  virtual HRESULT put_V24AckTimeout(std::uint32_t newVal) = 0;
  virtual HRESULT get_CapiDllName(BSTR* pVal) = 0;
  virtual HRESULT put_CapiDllName(BSTR newVal) = 0;
  virtual HRESULT get_RawDataEvent(short* pVal) = 0;
  virtual HRESULT put_RawDataEvent(short newVal) = 0;
  virtual HRESULT get_OutputQueueSize(std::int32_t* pVal) = 0;
  virtual HRESULT put_OutputQueueSize(std::int32_t newVal) = 0;
  virtual HRESULT get_Version(std::int32_t* pVal) = 0;
  virtual HRESULT get_TransmissionInterval(std::int32_t* pVal) = 0;
  virtual HRESULT put_TransmissionInterval(std::int32_t newVal) = 0;
  virtual HRESULT ReqTcpConnection(std::int32_t lHostPort, BSTR strHostIp) = 0;
  virtual HRESULT ReqV24Connection(BSTR strCommPort, std::int32_t lBaudRate) = 0;
  virtual HRESULT ReqS0Connection(short nController, BSTR strCalledNumber) = 0;
  virtual HRESULT CloseConnection() = 0;
  virtual HRESULT ReqSend(unsigned char* pData, std::int32_t lDataSize, std::uint32_t ulReqId) = 0;
  virtual HRESULT ReqPhase2SysLogin(unsigned char* pSysPwd, std::int32_t lSysPwdSize,
                                    std::uint32_t ulReqId) = 0;
  virtual HRESULT ReqPhase2UserLogin(BSTR strUserId, BSTR strUserPwd, std::uint32_t ulReqId) = 0;
  virtual HRESULT ReqPhase2Logoff(std::uint32_t ulReqId) = 0;

 protected:
  ~IAsn1Connection() = default;
};

struct IQueueInfo : IUnknown {
  virtual HRESULT GetQueueHighWaterMark(int* nLevel) = 0;
  virtual HRESULT ResetQueueHighWaterMark() = 0;
  virtual HRESULT GetQueueCurrentStatus(int* nLevel) = 0;

 protected:
  ~IQueueInfo() = default;
};

}  // namespace korvane::link
