// Result codes of the link server: its own HRESULTs (facility ITF, severity error) and the
// Winsock-style cause numbers that the TCP transport reports.
//
// The engine groups its own codes by range: send failures end the send in flight, receive
// failures end a partial incoming message, everything else is a plain error.
#pragma once

#include <cstdint>

#include "korvane/link/hresult.h"
#include "korvane/platform/winsock_error.h"

namespace korvane::link {

inline constexpr HRESULT kAsn1Code(std::uint32_t value) { return static_cast<HRESULT>(value); }

inline constexpr HRESULT E_ASN1_NOT_CONNECTED = kAsn1Code(0x80041002);
inline constexpr HRESULT E_ASN1_BUSY = kAsn1Code(0x80041003);
inline constexpr HRESULT E_ASN1_ALREADY_OPEN = kAsn1Code(0x80041004);
inline constexpr HRESULT E_ASN1_NO_WINDOW = kAsn1Code(0x80041005);
inline constexpr HRESULT E_ASN1_FIELD_TOO_LONG = kAsn1Code(0x80041006);
inline constexpr HRESULT E_ASN1_INVALID_PHASE = kAsn1Code(0x80041007);
inline constexpr HRESULT E_ASN1_LINK_OPENING = kAsn1Code(0x80041008);
inline constexpr HRESULT E_ASN1_MESSAGE_TOO_LONG = kAsn1Code(0x80041009);
inline constexpr HRESULT E_ASN1_TYPE_NOT_ALLOWED = kAsn1Code(0x8004100A);
inline constexpr HRESULT E_ASN1_LOGIN_REJECTED = kAsn1Code(0x8004100B);
inline constexpr HRESULT E_ASN1_S0_LINK = kAsn1Code(0x8004100D);
inline constexpr HRESULT E_ASN1_S0_NOT_READY = kAsn1Code(0x8004100E);
inline constexpr HRESULT E_ASN1_S0_READY = kAsn1Code(0x8004100F);
inline constexpr HRESULT E_ASN1_SEND_ABORTED = kAsn1Code(0x80041015);
inline constexpr HRESULT E_ASN1_LINK_LOST = kAsn1Code(0x80041019);
inline constexpr HRESULT E_ASN1_BAD_FRAME = kAsn1Code(0x8004101A);

// 0x80041015..0x80041019: the send in flight failed.
inline constexpr bool IsSendFailure(HRESULT code) {
  auto value = static_cast<std::uint32_t>(code);
  return value >= 0x80041015u && value <= 0x80041019u;
}

// 0x8004101A..0x8004101E: a received frame or a partial incoming message was lost.
inline constexpr bool IsReceiveFailure(HRESULT code) {
  auto value = static_cast<std::uint32_t>(code);
  return value >= 0x8004101Au && value <= 0x8004101Eu;
}

// Winsock cause numbers, passed on unchanged as positive values in Disconnect events and
// open failures (the platform maps the system's errors onto them).
inline constexpr HRESULT kWsaEAcces = platform::WSAEACCES;
inline constexpr HRESULT kWsaEInval = platform::WSAEINVAL;
inline constexpr HRESULT kWsaEMFile = platform::WSAEMFILE;
inline constexpr HRESULT kWsaEWouldBlock = platform::WSAEWOULDBLOCK;
inline constexpr HRESULT kWsaEInProgress = platform::WSAEINPROGRESS;
inline constexpr HRESULT kWsaEAlready = platform::WSAEALREADY;
inline constexpr HRESULT kWsaEAfNoSupport = platform::WSAEAFNOSUPPORT;
inline constexpr HRESULT kWsaEAddrInUse = platform::WSAEADDRINUSE;
inline constexpr HRESULT kWsaEAddrNotAvail = platform::WSAEADDRNOTAVAIL;
inline constexpr HRESULT kWsaENetDown = platform::WSAENETDOWN;
inline constexpr HRESULT kWsaENetUnreach = platform::WSAENETUNREACH;
inline constexpr HRESULT kWsaENetReset = platform::WSAENETRESET;
inline constexpr HRESULT kWsaEConnAborted = platform::WSAECONNABORTED;
inline constexpr HRESULT kWsaEConnReset = platform::WSAECONNRESET;
inline constexpr HRESULT kWsaENoBufs = platform::WSAENOBUFS;
inline constexpr HRESULT kWsaENotConn = platform::WSAENOTCONN;
inline constexpr HRESULT kWsaEShutdown = platform::WSAESHUTDOWN;
inline constexpr HRESULT kWsaETimedOut = platform::WSAETIMEDOUT;
inline constexpr HRESULT kWsaEConnRefused = platform::WSAECONNREFUSED;
inline constexpr HRESULT kWsaEHostDown = platform::WSAEHOSTDOWN;
inline constexpr HRESULT kWsaEHostUnreach = platform::WSAEHOSTUNREACH;

}  // namespace korvane::link
