/*
 * Turns the errors of socket calls into Winsock numbers. WinsockCauseOf sorts an error by kind and
 * looks up only system errors in WinsockCauseFromErrno. That table has no case for success: 0
 * comes out as kWsaENetDown, so callers test for an error first.
 */
#include "winsock_cause.h"

#include <cerrno>

#include "asio_error_kind.h"
#include "korvane/link/asn1_errors.h"

namespace korvane::link {

HRESULT WinsockCauseFromErrno(int error) {
  switch (error) {
    case EACCES: return kWsaEAcces;
    case EINVAL: return kWsaEInval;
    case EMFILE: return kWsaEMFile;
    case EWOULDBLOCK: return kWsaEWouldBlock;
    case EINPROGRESS: return kWsaEInProgress;
    case EALREADY: return kWsaEAlready;
    case EAFNOSUPPORT: return kWsaEAfNoSupport;
    case EADDRINUSE: return kWsaEAddrInUse;
    case EADDRNOTAVAIL: return kWsaEAddrNotAvail;
    case ENETDOWN: return kWsaENetDown;
    case ENETUNREACH: return kWsaENetUnreach;
    case ENETRESET: return kWsaENetReset;
    case ECONNABORTED: return kWsaEConnAborted;
    case ECONNRESET: return kWsaEConnReset;
    // Winsock has no broken-pipe number, so a write to a closed connection counts as a reset.
    case EPIPE: return kWsaEConnReset;
    case ENOBUFS: return kWsaENoBufs;
    case ENOTCONN: return kWsaENotConn;
    case ESHUTDOWN: return kWsaEShutdown;
    case ETIMEDOUT: return kWsaETimedOut;
    case ECONNREFUSED: return kWsaEConnRefused;
    case EHOSTDOWN: return kWsaEHostDown;
    case EHOSTUNREACH: return kWsaEHostUnreach;
    default: return kWsaENetDown;
  }
}

HRESULT WinsockCauseOf(const std::error_code& error) {
  if (IsEndOfStream(error)) return kWsaEConnReset;
  // The value is an errno only for system errors; in another category the same number means
  // something else.
  if (IsSystemError(error)) return WinsockCauseFromErrno(error.value());
  return kWsaENetDown;
}

}  // namespace korvane::link
