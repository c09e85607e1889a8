/*
 * Translates socket errors into Winsock error numbers. WinsockCauseOf picks the route by the
 * code's category: end of stream counts as a reset, system errors go through the errno table, and
 * the rest become WSAENETDOWN.
 */
#include "korvane/platform/winsock_error.h"

#include <asio/error.hpp>
#include <cerrno>
#include <cstring>

namespace korvane::platform {

namespace {

// The value alone would not do: asio's eof is 2, which as a Linux errno is ENOENT. Comparing names
// also matches a second copy of the category object.
bool IsEndOfStream(const std::error_code& error) {
  return error.value() == asio::error::eof &&
         std::strcmp(error.category().name(), asio::error::get_misc_category().name()) == 0;
}

}  // namespace

std::int32_t WinsockCauseFromErrno(int error) {
  switch (error) {
    case EACCES:
      return WSAEACCES;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
      return WSAEMFILE;
    // On Linux EAGAIN is the same number, so this case covers both.
    case EWOULDBLOCK:
      return WSAEWOULDBLOCK;
    case EINPROGRESS:
      return WSAEINPROGRESS;
    case EALREADY:
      return WSAEALREADY;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENETRESET:
      return WSAENETRESET;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
      return WSAECONNRESET;
    // Winsock has no broken pipe error; writing to a connection the peer has ended reads as a
    // reset.
    case EPIPE:
      return WSAECONNRESET;
    case ENOBUFS:
      return WSAENOBUFS;
    case ENOTCONN:
      return WSAENOTCONN;
    case ESHUTDOWN:
      return WSAESHUTDOWN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTDOWN:
      return WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return WSAENETDOWN;
  }
}

bool IsSystemError(const std::error_code& error) {
  return std::strcmp(error.category().name(), asio::system_category().name()) == 0;
}

std::int32_t WinsockCauseOf(const std::error_code& error) {
  if (IsEndOfStream(error)) return WSAECONNRESET;
  if (IsSystemError(error)) return WinsockCauseFromErrno(error.value());
  // Generic codes land here too, such as the bad_message a StreamSession reports.
  return WSAENETDOWN;
}

}  // namespace korvane::platform
