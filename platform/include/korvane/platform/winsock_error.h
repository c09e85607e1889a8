// Socket errors as Winsock numbers: the callers above name a socket's failure by the
// number a Windows socket would have reported (10054 for a reset, 10048 for an address in
// use), so the errno values and Asio errors of this system are mapped here once.
//
// Asio errors are told apart by their category's name, not its address: every shared
// object that uses Asio holds its own copy of the category objects.
//
// Plain functions; safe from any thread.
#pragma once

#include <cstdint>
#include <system_error>

namespace korvane::platform {

inline constexpr std::int32_t WSAEACCES = 10013;
inline constexpr std::int32_t WSAEINVAL = 10022;
inline constexpr std::int32_t WSAEMFILE = 10024;
inline constexpr std::int32_t WSAEWOULDBLOCK = 10035;
inline constexpr std::int32_t WSAEINPROGRESS = 10036;
inline constexpr std::int32_t WSAEALREADY = 10037;
inline constexpr std::int32_t WSAEPROTOTYPE = 10041;
inline constexpr std::int32_t WSAEPROTONOSUPPORT = 10043;
inline constexpr std::int32_t WSAESOCKTNOSUPPORT = 10044;
inline constexpr std::int32_t WSAEAFNOSUPPORT = 10047;
inline constexpr std::int32_t WSAEADDRINUSE = 10048;
inline constexpr std::int32_t WSAEADDRNOTAVAIL = 10049;
inline constexpr std::int32_t WSAENETDOWN = 10050;
inline constexpr std::int32_t WSAENETUNREACH = 10051;
inline constexpr std::int32_t WSAENETRESET = 10052;
inline constexpr std::int32_t WSAECONNABORTED = 10053;
inline constexpr std::int32_t WSAECONNRESET = 10054;
inline constexpr std::int32_t WSAENOBUFS = 10055;
inline constexpr std::int32_t WSAENOTCONN = 10057;
inline constexpr std::int32_t WSAESHUTDOWN = 10058;
inline constexpr std::int32_t WSAETIMEDOUT = 10060;
inline constexpr std::int32_t WSAECONNREFUSED = 10061;
inline constexpr std::int32_t WSAEHOSTDOWN = 10064;
inline constexpr std::int32_t WSAEHOSTUNREACH = 10065;
inline constexpr std::int32_t WSANOTINITIALISED = 10093;

// The Winsock number of an errno value of a socket call; a value without a Winsock
// counterpart is WSAENETDOWN (10050).
std::int32_t WinsockCauseFromErrno(int error);

// The Winsock number of an Asio error: the peer's clean close (end of stream) is
// WSAECONNRESET, a system error as WinsockCauseFromErrno, anything else WSAENETDOWN.
std::int32_t WinsockCauseOf(const std::error_code& error);

// True for an errno value of a system call (the system category).
bool IsSystemError(const std::error_code& error);

}  // namespace korvane::platform
